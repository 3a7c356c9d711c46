#include "kits/vehicle/DrivingCamera.h"

#include <cmath>

#include "engine/core/Runtime.h"
#include "kits/vehicle/VehicleController.h"

namespace kit {

using eng::Vec3;

eng::Vec3 DrivingCamera::desired() const {
  const eng::Object& t = target->object();
  return t.position() - heading_ * distance + Vec3(0, height, 0);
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
