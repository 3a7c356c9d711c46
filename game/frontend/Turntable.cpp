/*
 * Adds a rotation scaled by frame time: at 20 degrees per second, a 0.05 s frame turns 1 degree.
 */
#include "game/frontend/Turntable.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"

void Turntable::update() {
  float step = glm::radians(degreesPerSecond) * static_cast<float>(rt().deltaTime());
  eng::Object& o = object();
  // Normalizing keeps rounding errors from building up over many frames.
  o.setLocalRotation(glm::normalize(glm::angleAxis(step, eng::Vec3(0, 1, 0)) * o.localRotation()));
}
