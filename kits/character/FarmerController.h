// The farmer on foot: walks at about 1.5 m/s over the ground (runs at
// `runSpeed` while Shift or the on-screen run button is held), turning
// smoothly to face the way he goes. Input: arrows or WASD, the gamepad's left
// stick and an on-screen stick (operations below, for UI bindings).
// Directions are taken relative to `view` (the farmer's camera) when it is
// set, else to the world: forward is away from the camera, back towards it.
// The view's axes are taken when the input changes (or the player turns
// the view by hand) and held while it stays the same, so a camera coming
// round behind him by itself does not bend his path. The
// farmer keeps to the ground with a ray down and stops at solid obstacles in
// front of him; give him a kinematic Rigidbody and a capsule so that triggers
// (the tractor's door) notice him.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace kit {

class FarmerController : public eng::Component {
 public:
  float walkSpeed = 1.5f;      // m/s
  float runSpeed = 3.8f;       // m/s
  float turnSpeed = 300.0f;    // degrees per second
  float radius = 0.3f;         // m, kept clear of obstacles
  float stepHeight = 0.35f;    // m he can step up
  eng::Ref<eng::Object> view;  // camera whose heading sets "forward"

  // On-screen stick and buttons.
  void StickX(int percent);  // -100 (left) .. 100 (right)
  void StickY(int percent);  // -100 (back) .. 100 (forward)
  void StickRelease();
  void ForwardDown() { buttons_[0] = true; }
  void ForwardUp() { buttons_[0] = false; }
  void BackDown() { buttons_[1] = true; }
  void BackUp() { buttons_[1] = false; }
  void LeftDown() { buttons_[2] = true; }
  void LeftUp() { buttons_[2] = false; }
  void RightDown() { buttons_[3] = true; }
  void RightUp() { buttons_[3] = false; }
  void RunDown() { run_ = true; }
  void RunUp() { run_ = false; }

  bool walking() const { return walking_; }
  bool running() const;
  // The wanted move in the farmer's input space: x right, y forward, length <= 1.
  eng::Vec2 moveInput() const;

  void onDisable() override;
  void update() override;

 private:
  eng::Vec2 stick_{0, 0};
  bool buttons_[4] = {false, false, false, false};
  bool walking_ = false;
  bool run_ = false;
  eng::Vec2 heldInput_{0, 0};
  eng::Vec3 heldForward_{0, 0, 1};
};

}  // namespace kit
