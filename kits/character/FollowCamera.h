// The farmer's camera: keeps `distance` behind and `height` above its target,
// looking at it. It keeps its own heading: a step sideways or towards the
// camera does not swing it round. While the target walks away from it the
// camera comes round behind him slowly (`recenterSpeed`); after `holdBack`
// seconds of walking across or towards it, it swings round behind him
// (`swingSpeed`). The player turns it round him and up or down and moves it
// nearer or further (the input's look: a drag on the free screen or with the
// right mouse button, Z and X, the right stick, the wheel); for a moment after
// that it does not come round by itself. Game code may turn it with `orbit`.
// A solid thing between
// the target and where the camera wants to be (the tractor, a wall) pulls the
// camera in in front of it, so it never ends inside. It starts behind the
// target when it becomes active.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace kit {

class FollowCamera : public eng::Component {
 public:
  eng::Ref<eng::Object> target;
  float distance = 4.0f;        // m behind
  float height = 2.2f;          // m above
  float lookHeight = 1.2f;      // m above the target's origin
  float sharpness = 5.0f;       // 1/s
  float recenterSpeed = 25.0f;  // degrees per second, while the target walks away from the camera
  float holdBack = 1.0f;        // s of walking across or towards the camera before it swings round
  float swingSpeed = 90.0f;     // degrees per second it then swings at
  float clearance = 0.45f;      // m kept between the camera and what it is pulled in by

  // The player's camera distance, for every follow camera: distance and
  // height times this (kMinZoom..kMaxZoom; set clamps it, NaN leaves it).
  static constexpr float kMinZoom = 0.5f, kMaxZoom = 2.0f;
  static void setZoom(float z);
  static float zoom();

  void onEnable() override { snap_ = true; }
  void lateUpdate() override;
  // Turns the camera about its target by this many degrees (positive to the right).
  void orbit(float degrees);
  void orbitBy(int degrees) { orbit(static_cast<float>(degrees)); }
  // The camera's heading: the way from the camera to its target, flat.
  eng::Vec3 heading() const { return heading_; }
  // True in the frame after the player turned the camera by hand.
  bool turnedByHand() const { return handTurned_; }

  static constexpr float kHandHold = 1.5f;  // s after a turn by hand before it comes round by itself
  static constexpr float kMinElevation = 0.0f, kMaxElevation = 70.0f;  // degrees above the look point

 private:
  eng::Vec3 heading_{0, 0, 1};
  eng::Vec3 lastTarget_{0, 0, 0};
  eng::Vec3 wayHeld_{0, 0, 0};  // the way he has kept walking
  float wayFor_ = 0;            // s he has kept it
  float tilt_ = 0;              // degrees the player raised (or lowered) the camera
  float handZoom_ = 1;          // the player's wheel zoom, on top of zoom()
  float sinceHand_ = 1e9f;      // s since the player last turned it
  bool handTurned_ = false;
  bool snap_ = true;
};

}  // namespace kit
