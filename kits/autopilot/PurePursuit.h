// Pure pursuit on a Path: the vehicle's reference point (its rear axle)
// steers along the circle that reaches a point `lookahead` metres further
// down the path. Progress along the path only moves forward, and the search
// for the nearest point looks a limited way ahead, so a path that loops
// back near itself (an omega turn) is followed loop by loop.
#pragma once
#include <cstddef>

#include "kits/autopilot/Path2.h"

namespace kit {

class PurePursuit {
 public:
  struct Output {
    float curvature = 0;   // 1/m, positive turns right
    Vec2 target{0, 0};     // the point pursued
    float crossTrack = 0;  // m from the path, positive when the path is to the right
    float remaining = 0;   // m of path left from the nearest point
    float speed = 0;       // km/h wanted at the nearest point
    bool work = false;     // the nearest point is on a working stretch
    bool done = false;     // the end of the path has been reached
  };

  void reset(size_t from = 0) {
    seg_ = from;
    along_ = 0;
  }
  size_t segment() const { return seg_; }

  // `pose.heading` is the way the vehicle moves (backwards when reversing).
  Output step(const Path& path, const Pose2& pose, float lookahead, float window = 25.0f);

 private:
  size_t seg_ = 0;   // the nearest point lies on segment [seg_, seg_ + 1]
  float along_ = 0;  // and this far along it (m)
};

// Curvature of the arc through the vehicle's point, tangent to its heading,
// that reaches `target` (1/m, positive to the right).
float pursuitCurvature(const Pose2& pose, Vec2 target);

}  // namespace kit
