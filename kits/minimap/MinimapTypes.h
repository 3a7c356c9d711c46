// Registration of the minimap kit's component types.
#pragma once

namespace eng {
class TypeRegistry;
}

namespace kit {

void registerMinimapTypes(eng::TypeRegistry& types);

}  // namespace kit
