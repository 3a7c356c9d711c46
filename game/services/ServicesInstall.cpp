#include "engine/core/Runtime.h"
#include "game/GameTypes.h"

namespace furrow {

void installGameServices(eng::Runtime& rt) { (void)rt; }

}  // namespace furrow
