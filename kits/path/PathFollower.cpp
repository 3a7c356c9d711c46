/*
 * Spends each frame's travel distance along the path, carrying what is left past a waypoint on to
 * the next. The position is set once, after the loop, and the turn follows the last direction
 * travelled. Pausing leaves the target index alone.
 */
#include "kits/path/PathFollower.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Runtime.h"

namespace kit {

using eng::Vec3;

void PathFollower::pause(float seconds) {
  paused_ = true;
  // Zero, negative, infinite and NaN times all become 0, a pause without limit.
  pauseLeft_ = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

void PathFollower::resume() {
  paused_ = false;
  pauseLeft_ = 0;
}

int PathFollower::pointCount() const { return static_cast<int>(waypoints.empty() ? points.size() : waypoints.size()); }

// A waypoint object that is gone throws MissingObject (logged by the runtime).
eng::Vec3 PathFollower::pointAt(int i) const {
  if (waypoints.empty()) return points.at(static_cast<size_t>(i));
  return waypoints.at(static_cast<size_t>(i))->position();
}

void PathFollower::update() {
  const float dt = static_cast<float>(rt().deltaTime());
  if (paused_) {
    if (pauseLeft_ > 0) {
      pauseLeft_ -= dt;
      if (pauseLeft_ <= 0) resume();
    }
    if (paused_) return;
  }
  const int n = pointCount();
  if (n == 0 || finished_ || dt <= 0 || speed <= 0) return;
  eng::Object& o = object();
  Vec3 pos = o.position();
  Vec3 heading(0);
  float left = speed * dt;
  // Each pass reaches a waypoint or uses up the step; n + 1 passes cover a
  // path whose points all sit in one place.
  for (int pass = 0; pass <= n && left > 0 && !finished_; ++pass) {
    // The point list can change between frames, so the index is brought back into range first.
    index_ = std::clamp(index_, 0, n - 1);
    Vec3 target = pointAt(index_);
    Vec3 d = target - pos;
    float dist = glm::length(d);
    if (dist > 1e-6f) heading = d / dist;
    // With 2.5 m to go and a waypoint 1 m away, 1.5 m remains for the next pass.
    if (dist <= left) {
      pos = target;
      left -= dist;
      if (index_ + 1 < n) ++index_;
      else if (loop) index_ = 0;
      else finished_ = true;
    } else {
      pos += d / dist * left;
      left = 0;
    }
  }
  o.setPosition(pos);
  if (faceDirection && glm::length(heading) > 0.5f) {
    eng::Quat want = eng::lookRotation(heading);
    eng::Quat now = o.rotation();
    float angle = glm::degrees(glm::angle(glm::inverse(now) * want));
    // The angle can come out as the long way round: 350 degrees means 10.
    if (angle > 180) angle = 360 - angle;
    float maxTurn = turnSpeed * dt;
    o.setRotation(angle <= maxTurn || angle < 1e-3f ? want : glm::slerp(now, want, maxTurn / angle));
  }
}

}  // namespace kit
