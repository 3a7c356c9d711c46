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

eng::Vec3 DrivingCamera::desired() const {
  const eng::Object& t = target->object();
  return t.position() - heading_ * (distance + tow_ * towDistance) * gZoom + Vec3(0, (height + tow_ * towHeight) * gZoom, 0);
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
