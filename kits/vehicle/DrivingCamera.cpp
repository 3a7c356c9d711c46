#include "kits/vehicle/DrivingCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Runtime.h"
#include "kits/vehicle/VehicleController.h"

namespace kit {

using eng::Vec3;

namespace {
float gZoom = 1.0f;
}

void DrivingCamera::setZoom(float z) {
  if (z == z) gZoom = std::clamp(z, kMinZoom, kMaxZoom);
}
float DrivingCamera::zoom() { return gZoom; }

namespace {
// Backing up faster than this swings the camera round; driving forward
// faster than it swings it back; in between it stays where it is, so
// creeping on the spot does not make it sway.
constexpr float kBackSpeed = 0.4f;  // m/s
constexpr float kSwingRate = 1.6f;  // share of the half turn a second
}  // namespace

eng::Vec3 DrivingCamera::desired() const {
  const eng::Object& t = target->object();
  // The direction the camera sits from the vehicle, turned from behind it
  // (back_ 0) round to in front of it (back_ 1), eased so it starts and
  // ends gently.
  const float e = back_ * back_ * (3.0f - 2.0f * back_);
  const float a = e * 3.14159265f;
  const Vec3 side(heading_.z, 0, -heading_.x);
  const Vec3 dir = heading_ * std::cos(a) + side * std::sin(a);
  return t.position() - dir * (distance + tow_ * towDistance) * gZoom + Vec3(0, (height + tow_ * towHeight) * gZoom, 0);
}

void DrivingCamera::snap() {
  if (!target.alive()) return;
  snap_ = true;
  lateUpdate();
}

void DrivingCamera::lateUpdate() {
  if (!target.alive()) return;
  const eng::Object& t = target->object();
  Vec3 f = t.forward();
  f.y = 0;
  float len = glm::length(f);
  if (len > 0.2f) heading_ = f / len;  // keeps the last heading while the vehicle points up or down
  const float towWant = target->towing() ? 1.0f : 0.0f;
  if (snap_) tow_ = towWant;
  else tow_ += std::clamp(towWant - tow_, -1.0f, 1.0f) * std::min(1.0f, 1.5f * static_cast<float>(rt().deltaTime()));
  const float v = target->forwardSpeed();
  if (!lookBack) backWanted_ = false;
  else if (v < -kBackSpeed) backWanted_ = true;
  else if (v > kBackSpeed) backWanted_ = false;
  const float backWant = backWanted_ ? 1.0f : 0.0f;
  if (snap_) back_ = backWant;
  else
    back_ += std::clamp(backWant - back_, -1.0f, 1.0f) * std::min(1.0f, kSwingRate * static_cast<float>(rt().deltaTime()));
  back_ = std::clamp(back_, 0.0f, 1.0f);
  Vec3 want = desired();
  eng::Object& cam = object();
  if (snap_) {
    cam.setPosition(want);
    snap_ = false;
  } else {
    float k = 1.0f - std::exp(-sharpness * static_cast<float>(rt().deltaTime()));
    cam.setPosition(glm::mix(cam.position(), want, k));
  }
  cam.lookAt(t.position() + Vec3(0, lookHeight, 0));
}

}  // namespace kit
