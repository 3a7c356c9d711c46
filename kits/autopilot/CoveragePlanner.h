// Coverage of a rectangular field in passes (boustrophedon): straight passes
// as far apart as the implement is wide, joined at the headlands by U-turns
// that a tractor can follow. Passes closer together than the turning circle
// allows are joined by an omega turn (a swing away, a loop, a swing back).
//
// Points are those of the vehicle's reference point (its rear axle); the
// implement may sit off that point (`implementOffset`), and the passes are
// laid so that the implement, not the tractor, runs over every part of the
// field and a little beyond its ends.
#pragma once
#include <vector>

#include "kits/autopilot/Path2.h"

namespace kit {

// An oriented rectangle on the ground: passes run along `axis`.
struct FieldRect {
  Vec2 center{0, 0};
  Vec2 axis{0, 1};       // unit, along the long side
  float halfLength = 0;  // m, along axis
  float halfWidth = 0;   // m, across axis

  Vec2 across() const { return rightOf(axis); }
  // Field coordinates: s along axis, t across (towards across()).
  Vec2 at(float s, float t) const { return center + axis * s + across() * t; }
  bool contains(Vec2 p, float margin = 0) const;
};

// The smallest-area rectangle around the points, grown by `pad` on every
// side (half a patch, so that the rectangle covers the patches, not only
// their centres). Its axis is its longer side.
FieldRect fitField(const std::vector<Vec2>& points, float pad);

struct CoverageOptions {
  float swath = 3;             // m between neighbouring passes (at most the implement's width)
  float turnRadius = 5;        // m, the radius the turns are planned with
  Vec2 implementOffset{0, 0};  // implement centre from the reference point: x to the right, y forward (m)
  float overrun = 1.0f;        // m the implement runs past each end of the field
  float workSpeed = 9;         // km/h on the passes
  float turnSpeed = 5;         // km/h in the turns
  float step = 0.5f;           // m between path points
};

// One pass: where the implement's centre line runs, in field coordinates.
struct Pass {
  float t = 0;          // across the field
  bool forward = true;  // driven along +axis
};

// The passes across the field, first to last, from the side `fromSide`
// (-1: smallest t first, +1: largest first). They are evenly spaced, the
// outer ones half a swath inside the edges, and never further apart than
// the swath.
std::vector<Pass> planPasses(const FieldRect& f, const CoverageOptions& o, int fromSide, bool firstForward);

// The whole coverage path for the reference point, starting at the corner
// nearest `start` (its first point is where the first pass begins; the way
// there is the caller's). Working stretches are marked `work`.
Path coveragePath(const FieldRect& f, const CoverageOptions& o, const Pose2& start);

// A U-turn of the reference point from `from` (facing `heading`) to the
// point `to` beside it, arriving facing the other way. Both points lie on
// one line across the heading. Appends to `out` (without `from`).
void uTurn(Path& out, Vec2 from, Vec2 heading, Vec2 to, float radius, float speed, float step);

}  // namespace kit
