/*
 * Each step projects the vehicle onto the path, stores that spot in seg_ and along_, reads speed
 * and work there, then walks the lookahead distance on to find the target. Both fields persist
 * between calls, so following another path from its start takes a reset() first.
 */
#include "kits/autopilot/PurePursuit.h"

#include <algorithm>
#include <cmath>

namespace kit {

float pursuitCurvature(const Pose2& pose, Vec2 target) {
  Vec2 d = target - pose.pos;
  float l2 = glm::dot(d, d);
  // A target on the vehicle itself has no defined arc and would divide by zero; it counts as
  // straight on.
  if (l2 < 1e-6f) return 0;
  float lateral = glm::dot(d, rightOf(pose.heading));
  // A target 4 m ahead and 2 m to the right gives 2 * 2 / 20 = 0.2, a circle of 5 m radius.
  return 2.0f * lateral / l2;
}

PurePursuit::Output PurePursuit::step(const Path& path, const Pose2& pose, float lookahead, float window) {
  Output out;
  const auto& pts = path.points;
  if (pts.empty()) {
    out.done = true;
    return out;
  }
  if (pts.size() == 1) {
    out.target = pts[0].p;
    out.remaining = glm::distance(pose.pos, pts[0].p);
    out.speed = pts[0].speed;
    out.curvature = pursuitCurvature(pose, out.target);
    out.done = out.remaining < 0.5f;
    return out;
  }
  // Nearest point, searching from the current segment up to `window` m on.
  seg_ = std::min(seg_, pts.size() - 2);
  float bestD = 1e30f, searched = 0;
  size_t bestSeg = seg_;
  float bestAlong = along_;
  for (size_t i = seg_; i + 1 < pts.size(); ++i) {
    Vec2 a = pts[i].p, b = pts[i + 1].p;
    Vec2 ab = b - a;
    float len = glm::length(ab);
    float t = len > 1e-6f ? std::clamp(glm::dot(pose.pos - a, ab) / (len * len), 0.0f, 1.0f) : 0.0f;
    // On the stored segment t can't fall below the progress already made, so a vehicle that rolls
    // back keeps its place.
    if (i == seg_) t = std::max(t, len > 1e-6f ? along_ / len : 0.0f);
    float d = glm::distance(pose.pos, a + ab * t);
    if (d < bestD) {
      bestD = d;
      bestSeg = i;
      bestAlong = t * len;
    }
    searched += len;
    // Tested after the segment has been measured, so at least one is searched even if it is longer
    // than the window.
    if (searched > window) break;
  }
  seg_ = bestSeg;
  along_ = bestAlong;

  Vec2 a = pts[seg_].p, b = pts[seg_ + 1].p;
  float segLen = glm::distance(a, b);
  Vec2 nearest = segLen > 1e-6f ? a + (b - a) * (along_ / segLen) : a;
  out.crossTrack = glm::dot(nearest - pose.pos, rightOf(pose.heading));
  const PathPoint& near = along_ < segLen / 2 ? pts[seg_] : pts[seg_ + 1];
  out.speed = near.speed;
  out.work = near.work;

  // Remaining length and the pursued point.
  float rem = segLen - along_;
  for (size_t i = seg_ + 1; i + 1 < pts.size(); ++i) rem += glm::distance(pts[i].p, pts[i + 1].p);
  out.remaining = rem;

  // Counted from the start of segment seg_. With along_ 3, lookahead 5 and 4 m segments, 8 drops
  // to 4 after the first, and the target is the end of the second.
  float need = lookahead + along_;
  size_t i = seg_;
  Vec2 target = pts.back().p;
  bool found = false;
  for (; i + 1 < pts.size(); ++i) {
    float l = glm::distance(pts[i].p, pts[i + 1].p);
    if (need <= l) {
      target = pts[i].p + (pts[i + 1].p - pts[i].p) * (l > 1e-6f ? need / l : 0.0f);
      found = true;
      break;
    }
    need -= l;
  }
  if (!found) {
    // Past the end: keep pursuing along the last segment's direction so the
    // steering stays calm on the final metres.
    Vec2 dir = unitOr(pts.back().p - pts[pts.size() - 2].p, pose.heading);
    target = pts.back().p + dir * need;
  }
  out.target = target;
  out.curvature = pursuitCurvature(pose, target);
  // Done once the vehicle has passed the end point (or stands on it).
  Vec2 lastDir = unitOr(pts.back().p - pts[pts.size() - 2].p, pose.heading);
  // Asking for the last segment keeps a path that passes near its own end early on from finishing
  // there.
  out.done = seg_ + 2 == pts.size() && (glm::dot(pose.pos - pts.back().p, lastDir) >= 0 || rem < 0.3f);
  return out;
}

}  // namespace kit
