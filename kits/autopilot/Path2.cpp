/*
 * Builds paths point by point: lineTo() and append() both go through add(), so joined pieces don't
 * leave a doubled point at the seam.
 */
#include "kits/autopilot/Path2.h"

#include <algorithm>

namespace kit {

float Path::length() const {
  float l = 0;
  for (size_t i = 1; i < points.size(); ++i) l += glm::distance(points[i - 1].p, points[i].p);
  return l;
}

void Path::add(Vec2 p, float speed, bool work) {
  // Within 1 mm the old point stays but takes the lower speed, and work if either has it: 9 km/h
  // followed by 5 becomes 5.
  if (!points.empty() && glm::distance(points.back().p, p) < 1e-3f) {
    points.back().speed = std::min(points.back().speed, speed);
    points.back().work = points.back().work || work;
    return;
  }
  points.push_back({p, speed, work});
}

void Path::lineTo(Vec2 to, float speed, bool work, float step) {
  if (points.empty()) {
    add(to, speed, work);
    return;
  }
  Vec2 from = points.back().p;
  float d = glm::distance(from, to);
  int n = std::max(1, static_cast<int>(std::ceil(d / std::max(step, 0.05f))));
  for (int i = 1; i <= n; ++i) add(from + (to - from) * (static_cast<float>(i) / n), speed, work);
}

void Path::append(const Path& other) {
  for (const PathPoint& p : other.points) add(p.p, p.speed, p.work);
}

}  // namespace kit
