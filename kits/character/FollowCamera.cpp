#include "kits/character/FollowCamera.h"

#include <cmath>

#include "engine/core/Runtime.h"

namespace kit {

using eng::Vec3;

void FollowCamera::lateUpdate() {
  eng::Object* t = target.raw();
  if (!t) return;
  Vec3 f = t->forward();
  f.y = 0;
  if (glm::length(f) > 0.2f) heading_ = glm::normalize(f);
  Vec3 want = t->position() - heading_ * distance + Vec3(0, height, 0);
  eng::Object& cam = object();
  if (snap_) {
    cam.setPosition(want);
    snap_ = false;
  } else {
    float k = 1.0f - std::exp(-sharpness * static_cast<float>(rt().deltaTime()));
    cam.setPosition(glm::mix(cam.position(), want, k));
  }
  cam.lookAt(t->position() + Vec3(0, lookHeight, 0));
}

}  // namespace kit
