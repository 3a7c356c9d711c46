// PoseFollower: keeps its object at the pose relative to `target` that the
// two have when the follower is created, set again every frame after physics
// has moved the target. The hitched trolley's visible bed and the level's
// load (the tractor's child 6) ride this way on the trolley body (child 5),
// which swings on its ball joint behind the tractor. The follower's object
// must carry no colliders of its own: moving them every frame would rebuild
// the compound shape of the body above it.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

class PoseFollower : public eng::Component {
 public:
  eng::Ref<eng::Object> target;  // the object followed (a rigid body's object)

  void awake() override;       // takes the pose relative to the target
  void onEnable() override;    // in place from the first frame it is shown
  void lateUpdate() override;  // after the frame's physics steps and game code

 private:
  void follow();
  eng::Vec3 offsetPos_{0, 0, 0};     // m, in the target's frame
  eng::Quat offsetRot_{1, 0, 0, 0};  // relative to the target's rotation
};
