#include "engine/core/TypeRegistry.h"
#include "game/GameTypes.h"

namespace furrow {

void registerFrontendTypes(eng::TypeRegistry& t) {
  (void)t;
}

}  // namespace furrow
