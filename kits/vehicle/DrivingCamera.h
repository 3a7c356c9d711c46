// The driving camera: follows its target vehicle smoothly from behind and
// above, looking at it. When it becomes active it starts right behind the
// target (no swoop from wherever it was); game code may set the target at
// any time. While the target tows a trailer the camera rises and pulls
// back (towDistance, towHeight), so the road ahead shows over the load.
// While the vehicle backs up the camera swings round to its front and looks
// back over it (lookBack), so a trolley or a wall behind it is in view; it
// swings back once the vehicle drives forward again. The player may turn it
// round the vehicle and up or down, and move it nearer or further (the
// input's look: a drag on the free screen or with the right mouse button, Z
// and X, the right stick, the wheel); a moment after letting go it springs
// back behind (the tilt and the zoom stay). A wall or a building between the vehicle and
// the camera pulls it in in front of it, never closer than `minReach`: where
// that is not enough it rises over the vehicle instead. Moving things (the
// trolley, its load, traffic) do not pull it in.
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
  float minReach = 4.5f;     // m from the look point the camera always keeps (outside the vehicle)
  float clearance = 0.45f;   // m kept between the camera and a wall that pulls it in
  float springDelay = 1.0f;  // s after the player lets go before the camera springs back behind
  float springRate = 2.5f;   // 1/s: how fast it then comes back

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
  // Degrees the player has turned the camera round the vehicle (positive:
  // the view turned to the right), and raised it.
  float orbitAngle() const { return orbit_; }
  float tiltAngle() const { return tilt_; }

  static constexpr float kMinElevation = 3.0f, kMaxElevation = 75.0f;  // degrees above the look point

 private:
  eng::Vec3 desired(bool* pulled = nullptr) const;  // pulled: set when a wall pulls it in
  // How far from `from` along `dir` (unit) the way is free of walls, up to `reach`.
  float freeReach(eng::Vec3 from, eng::Vec3 dir, float reach) const;
  float orbit_ = 0;     // degrees, see orbitAngle
  float tilt_ = 0;      // degrees
  float handZoom_ = 1;  // the player's wheel zoom, on top of zoom()
  float sinceHand_ = 1e9f;
  eng::Vec3 heading_{0, 0, 1};
  float tow_ = 0;   // 0..1: how far the towing offsets are blended in
  float back_ = 0;  // 0..1: how far the camera has swung round to look back
  bool backWanted_ = false;
  bool snap_ = true;
};

}  // namespace kit
