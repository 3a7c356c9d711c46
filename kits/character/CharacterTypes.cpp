/*
 * Describes the farmer's controller, its camera and its walk animation to the engine's type
 * registry, pairing a name with each tunable field and callable operation. The names are strings
 * apart from the member pointers, so renaming a C++ member leaves its registered name as it was.
 */
#include "kits/character/CharacterTypes.h"

#include "engine/core/TypeRegistry.h"
#include "kits/character/FarmerController.h"
#include "kits/character/FollowCamera.h"
#include "kits/character/WalkCycle.h"

namespace kit {

void registerCharacterTypes(eng::TypeRegistry& types) {
  // The Down and Up operations come in pairs because each press sets a flag that stays set until
  // its Up, or until onDisable() clears it.
  types.add<FarmerController>("FarmerController")
      .field("walkSpeed", &FarmerController::walkSpeed)
      .field("runSpeed", &FarmerController::runSpeed)
      .field("turnSpeed", &FarmerController::turnSpeed)
      .field("radius", &FarmerController::radius)
      .field("stepHeight", &FarmerController::stepHeight)
      .field("view", &FarmerController::view)
      .op("StickX", &FarmerController::StickX)
      .op("StickY", &FarmerController::StickY)
      .op("StickRelease", &FarmerController::StickRelease)
      .op("ForwardDown", &FarmerController::ForwardDown)
      .op("ForwardUp", &FarmerController::ForwardUp)
      .op("BackDown", &FarmerController::BackDown)
      .op("BackUp", &FarmerController::BackUp)
      .op("LeftDown", &FarmerController::LeftDown)
      .op("LeftUp", &FarmerController::LeftUp)
      .op("RightDown", &FarmerController::RightDown)
      .op("RightUp", &FarmerController::RightUp)
      .op("RunDown", &FarmerController::RunDown)
      .op("RunUp", &FarmerController::RunUp);
  // "Orbit" is bound to orbitBy(), the whole-degree wrapper around orbit(float). The zoom set by
  // setZoom() is static, shared by all follow cameras, and so is not among these per-component
  // fields.
  types.add<FollowCamera>("FollowCamera")
      .field("target", &FollowCamera::target)
      .field("distance", &FollowCamera::distance)
      .field("height", &FollowCamera::height)
      .field("lookHeight", &FollowCamera::lookHeight)
      .field("sharpness", &FollowCamera::sharpness)
      .field("recenterSpeed", &FollowCamera::recenterSpeed)
      .field("holdBack", &FollowCamera::holdBack)
      .field("swingSpeed", &FollowCamera::swingSpeed)
      .field("clearance", &FollowCamera::clearance)
      .op("Orbit", &FollowCamera::orbitBy);
  // walkSpeed and runSpeed here are separate from the controller's fields of the same names, so
  // tune them together: a farmer walking at 2.0 m/s against the defaults of 1.5 and 3.8 already
  // shows (2.0 - 1.5) / 2.3, about 22 percent, of the running swing.
  types.add<WalkCycle>("WalkCycle")
      .field("figure", &WalkCycle::figure)
      .field("upper", &WalkCycle::upper)
      .field("legL", &WalkCycle::legL)
      .field("legR", &WalkCycle::legR)
      .field("armL", &WalkCycle::armL)
      .field("armR", &WalkCycle::armR)
      .field("shinL", &WalkCycle::shinL)
      .field("shinR", &WalkCycle::shinR)
      .field("forearmL", &WalkCycle::forearmL)
      .field("forearmR", &WalkCycle::forearmR)
      .field("stride", &WalkCycle::stride)
      .field("runStride", &WalkCycle::runStride)
      .field("walkSpeed", &WalkCycle::walkSpeed)
      .field("runSpeed", &WalkCycle::runSpeed)
      .field("idleBelow", &WalkCycle::idleBelow)
      .field("runAbove", &WalkCycle::runAbove)
      .field("walkSwing", &WalkCycle::walkSwing)
      .field("runSwing", &WalkCycle::runSwing)
      .field("walkKnee", &WalkCycle::walkKnee)
      .field("runKnee", &WalkCycle::runKnee)
      .field("climbTime", &WalkCycle::climbTime)
      .field("climbTowardsTag", &WalkCycle::climbTowardsTag)
      .op("ClimbIn", &WalkCycle::ClimbIn);
}

}  // namespace kit
