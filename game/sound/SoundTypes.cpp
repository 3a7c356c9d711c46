/*
 * Registers the two sound components by name; EngineSound exposes its vehicle list and throttle
 * share, WorkSound no fields.
 */
#include "engine/core/TypeRegistry.h"
#include "game/GameTypes.h"
#include "game/sound/EngineSound.h"
#include "game/sound/WorkSound.h"

namespace furrow {

void registerSoundTypes(eng::TypeRegistry& t) {
  t.add<EngineSound>("EngineSound")
      .field("vehicles", &EngineSound::vehicles)
      .field("throttleRevs", &EngineSound::throttleRevs);
  t.add<WorkSound>("WorkSound");
}

}  // namespace furrow
