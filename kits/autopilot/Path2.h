// Ground-plane geometry of the autopilot: points are (x, z) of the world,
// headings are unit vectors in that plane. A vehicle facing h has its right
// hand at rightOf(h) (the world's +Z forward has -X on its right).
#pragma once
#include <cmath>
#include <vector>

#include "engine/core/Math.h"

namespace kit {

using eng::Vec2;

inline Vec2 flat(const eng::Vec3& v) { return Vec2(v.x, v.z); }
inline Vec2 rightOf(Vec2 h) { return Vec2(-h.y, h.x); }
inline Vec2 leftOf(Vec2 h) { return Vec2(h.y, -h.x); }
inline Vec2 unitOr(Vec2 v, Vec2 fallback) {
  float l = glm::length(v);
  return l > 1e-6f ? v / l : fallback;
}

// Where a vehicle stands and where it faces.
struct Pose2 {
  Vec2 pos{0, 0};
  Vec2 heading{0, 1};  // unit
};

// A path to follow: points in driving order, each with the speed wanted
// when passing it (km/h). `work` marks points inside a working pass.
struct PathPoint {
  Vec2 p{0, 0};
  float speed = 8;    // km/h
  bool work = false;  // the implement should be down here
};

struct Path {
  std::vector<PathPoint> points;

  bool empty() const { return points.empty(); }
  size_t size() const { return points.size(); }
  float length() const;
  // Appends p unless it repeats the last point.
  void add(Vec2 p, float speed, bool work = false);
  // Appends the points of a straight segment to `to`, spaced at most `step` m.
  void lineTo(Vec2 to, float speed, bool work = false, float step = 1.0f);
  void append(const Path& other);
};

}  // namespace kit
