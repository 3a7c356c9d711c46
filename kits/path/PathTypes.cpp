/*
 * Registers PathFollower with its path and motion settings as fields. The operations are bound to
 * the capitalised wrappers, which have one signature each and pass on to pause() and resume().
 */
#include "kits/path/PathTypes.h"

#include "engine/core/TypeRegistry.h"
#include "kits/path/PathFollower.h"

namespace kit {

void registerPathTypes(eng::TypeRegistry& types) {
  types.add<PathFollower>("PathFollower")
      .field("waypoints", &PathFollower::waypoints)
      .field("points", &PathFollower::points)
      .field("speed", &PathFollower::speed)
      .field("loop", &PathFollower::loop)
      .field("faceDirection", &PathFollower::faceDirection)
      .field("turnSpeed", &PathFollower::turnSpeed)
      .op("Pause", &PathFollower::Pause)
      .op("PauseFor", &PathFollower::PauseFor)
      .op("Resume", &PathFollower::Resume);
}

}  // namespace kit
