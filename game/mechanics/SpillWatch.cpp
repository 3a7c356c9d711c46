/*
 * Compares each velocity with the previous one, tests for a shock first, and otherwise smooths the
 * sideways acceleration and times how long it stays over the limit.
 */
#include "game/mechanics/SpillWatch.h"

#include <algorithm>
#include <cmath>

namespace furrow {

void SpillWatch::reset() {
  primed_ = false;
  sideways_ = 0;
  rolling_ = 0;
  turning_ = 0;
  sinceSpill_ = 0;
}

Spill SpillWatch::step(eng::Vec3 velocity, eng::Vec3 forward, eng::Vec3 right, float dt) {
  Spill out;
  if (dt <= 0) return out;
  const eng::Vec3 before = last_;
  const bool primed = primed_;
  const float rolled = rolling_;
  // Uses the rolling speed from before this step, since a collision may already have stopped the
  // body. The first step after a reset has no earlier velocity and cannot spill.
  const bool moving = primed && rolled > limits.minSpeed;
  last_ = velocity;
  rolling_ = std::abs(glm::dot(velocity, forward));
  primed_ = true;

  const float shock = glm::length(velocity - before) / dt;
  if (moving && shock > limits.shockAccel) {
    out.items = shock > 2 * limits.shockAccel ? 2 : 1;
    sinceSpill_ = 0;
    return out;
  }

  // The load is pushed the other way from the trolley's acceleration.
  const float across = moving ? glm::dot(velocity - before, right) / dt : 0.0f;
  // With dt 0.02 and smoothing 0.15, each step closes about 13% of the gap; the inner max keeps a
  // zero smoothing from dividing by zero.
  sideways_ += (across - sideways_) * std::min(1.0f, dt / std::max(dt, limits.smoothing));
  const float sideways = -sideways_;
  if (std::abs(sideways) > limits.turnAccel && rolled > limits.turnSpeed) {
    turning_ += dt;
    sinceSpill_ += dt;
    // True only on the step that crosses turnHold, so the first item does not wait for repeat.
    const bool first = turning_ >= limits.turnHold && turning_ - dt < limits.turnHold;
    if (first || (turning_ >= limits.turnHold && sinceSpill_ >= limits.repeat)) {
      out.items = 1;
      out.side = sideways > 0 ? 1.0f : -1.0f;  // over the right rail when pushed right
      sinceSpill_ = 0;
    }
  } else {
    turning_ = 0;
    sinceSpill_ = 0;
  }
  return out;
}

}  // namespace furrow
