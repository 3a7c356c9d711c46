// Registration of the character kit's components.
#pragma once

namespace eng {
class TypeRegistry;
}

namespace kit {
void registerCharacterTypes(eng::TypeRegistry& types);
}
