// Registration of the path kit's components.
#pragma once

namespace eng {
class TypeRegistry;
}

namespace kit {
void registerPathTypes(eng::TypeRegistry& types);
}
