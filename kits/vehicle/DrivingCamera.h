// The driving camera: follows its target vehicle smoothly from behind and
// above, looking at it. When it becomes active it starts right behind the
// target (no swoop from wherever it was); game code may set the target at
// any time. While the target tows a trailer the camera rises and pulls
// back (towDistance, towHeight), so the road ahead shows over the load.
// While the vehicle backs up the camera swings round to its front and looks
// back over it (lookBack), so a trolley or a wall behind it is in view; it
// swings back once the vehicle drives forward again.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace kit {

class VehicleController;

class DrivingCamera : public eng::Component {
 public:
  eng::Ref<VehicleController> target;
  float distance = 7.5f;     // m behind the target
  float height = 3.2f;       // m above the target
  float lookHeight = 1.2f;   // m above the target's origin the camera looks at
  float sharpness = 4.0f;    // 1/s: how fast the camera catches up (higher is stiffer)
  float towDistance = 5.0f;  // m further back while towing
  float towHeight = 3.0f;    // m higher while towing
  bool lookBack = true;      // swing round to look back over the vehicle while it backs up

  // The player's camera distance, for every driving camera: distance,
  // height and the towing offsets times this (kMinZoom..kMaxZoom; set
  // clamps it, NaN leaves it).
  static constexpr float kMinZoom = 0.5f, kMaxZoom = 2.0f;
  static void setZoom(float z);
  static float zoom();

  void onEnable() override { snap_ = true; }
  void lateUpdate() override;
  // Puts the camera where it wants to be now.
  void snap();

 private:
  eng::Vec3 desired() const;
  eng::Vec3 heading_{0, 0, 1};
  float tow_ = 0;   // 0..1: how far the towing offsets are blended in
  float back_ = 0;  // 0..1: how far the camera has swung round to look back
  bool backWanted_ = false;
  bool snap_ = true;
};

}  // namespace kit
