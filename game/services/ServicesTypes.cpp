#include "engine/core/TypeRegistry.h"
#include "game/GameTypes.h"

namespace furrow {

void registerServicesTypes(eng::TypeRegistry& t) {
  (void)t;
}

}  // namespace furrow
