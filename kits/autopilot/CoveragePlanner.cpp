#include "kits/autopilot/CoveragePlanner.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kit {

namespace {
constexpr float kPi = 3.14159265358979f;

// Appends an arc around c from angle a0 to a1 (radians, in the frame whose
// x is `bx` and y is `by`), spaced about `step` m.
void arc(Path& out, Vec2 c, Vec2 bx, Vec2 by, float r, float a0, float a1, float speed, float step) {
  int n = std::max(2, static_cast<int>(std::ceil(std::abs(a1 - a0) * r / step)));
  for (int i = 1; i <= n; ++i) {
    float a = a0 + (a1 - a0) * static_cast<float>(i) / n;
    out.add(c + bx * (r * std::cos(a)) + by * (r * std::sin(a)), speed);
  }
}
}  // namespace

bool FieldRect::contains(Vec2 p, float margin) const {
  Vec2 d = p - center;
  return std::abs(glm::dot(d, axis)) <= halfLength + margin && std::abs(glm::dot(d, across())) <= halfWidth + margin;
}

FieldRect fitField(const std::vector<Vec2>& points, float pad) {
  FieldRect best;
  if (points.empty()) return best;
  float bestArea = std::numeric_limits<float>::max();
  // The rectangle repeats every quarter turn; half-degree steps are plenty
  // for fields laid on a grid of patches.
  for (int i = 0; i < 180; ++i) {
    float a = static_cast<float>(i) * 0.5f * kPi / 180.0f;
    Vec2 ax(std::sin(a), std::cos(a));
    Vec2 ac = rightOf(ax);
    float s0 = 1e30f, s1 = -1e30f, t0 = 1e30f, t1 = -1e30f;
    for (Vec2 p : points) {
      float s = glm::dot(p, ax), t = glm::dot(p, ac);
      s0 = std::min(s0, s), s1 = std::max(s1, s), t0 = std::min(t0, t), t1 = std::max(t1, t);
    }
    float area = (s1 - s0 + 2 * pad) * (t1 - t0 + 2 * pad);
    if (area < bestArea - 1e-3f) {
      bestArea = area;
      best.axis = ax;
      best.center = ax * ((s0 + s1) / 2) + ac * ((t0 + t1) / 2);
      best.halfLength = (s1 - s0) / 2 + pad;
      best.halfWidth = (t1 - t0) / 2 + pad;
    }
  }
  if (best.halfWidth > best.halfLength) {
    // Passes along the longer side: fewer turns.
    best.axis = rightOf(best.axis);
    std::swap(best.halfLength, best.halfWidth);
  }
  return best;
}

std::vector<Pass> planPasses(const FieldRect& f, const CoverageOptions& o, int fromSide, bool firstForward) {
  std::vector<Pass> out;
  float swath = std::max(o.swath, 0.1f);
  float width = 2 * f.halfWidth;
  int n = std::max(1, static_cast<int>(std::ceil(width / swath - 1e-4f)));
  float lo = -f.halfWidth + swath / 2, hi = f.halfWidth - swath / 2;
  bool forward = firstForward;
  for (int k = 0; k < n; ++k) {
    float t = n == 1 || hi <= lo ? 0.0f : lo + (hi - lo) * static_cast<float>(k) / (n - 1);
    if (fromSide > 0) t = -t;
    out.push_back({t, forward});
    forward = !forward;
  }
  return out;
}

void uTurn(Path& out, Vec2 from, Vec2 heading, Vec2 to, float radius, float speed, float step) {
  Vec2 u = unitOr(heading, Vec2(0, 1));
  Vec2 side = to - from;
  float d = std::abs(glm::dot(side, rightOf(u)));
  Vec2 v = glm::dot(side, rightOf(u)) >= 0 ? rightOf(u) : leftOf(u);  // towards the next pass
  float r = std::max(radius, 0.1f);
  // Frames for the arcs: angle 0 along +v, 90 degrees along +u.
  if (d >= 2 * r) {
    // Quarter turn, straight across, quarter turn.
    Vec2 c1 = from + v * r;
    arc(out, c1, v, u, r, kPi, kPi / 2, speed, step);
    Vec2 c2 = from + v * (d - r);
    out.lineTo(c2 + u * r, speed, false, step);
    arc(out, c2, v, u, r, kPi / 2, 0, speed, step);
  } else {
    // Omega: away from the next pass, round a loop, back in.
    Vec2 c1 = from - v * r;
    Vec2 c3 = from + v * (d + r);
    float h = std::sqrt(std::max(0.0f, 4 * r * r - (d / 2 + r) * (d / 2 + r)));
    Vec2 c2 = from + v * (d / 2) + u * h;
    float a1 = std::atan2(h, d / 2 + r);
    arc(out, c1, v, u, r, 0, a1, speed, step);
    arc(out, c2, v, u, r, kPi + a1, -a1, speed, step);
    arc(out, c3, v, u, r, kPi - a1, kPi, speed, step);
  }
  out.add(from + v * d, speed);
}

Path coveragePath(const FieldRect& f, const CoverageOptions& o, const Pose2& start) {
  // Try the four ways in (from either side, along either way) and take the
  // one whose first point is nearest and most in line with the vehicle.
  Path best;
  float bestCost = std::numeric_limits<float>::max();
  for (int side : {-1, 1}) {
    for (bool fwd : {true, false}) {
      std::vector<Pass> passes = planPasses(f, o, side, fwd);
      Path p;
      float sEnd = 0;
      for (size_t i = 0; i < passes.size(); ++i) {
        const Pass& ps = passes[i];
        float dir = ps.forward ? 1.0f : -1.0f;
        Vec2 heading = f.axis * dir;
        // The reference point runs beside the implement's line.
        float tRef = ps.t - o.implementOffset.x * dir;
        // s of the reference point when the implement is at field-end s_impl.
        float sFrom = -dir * (f.halfLength + o.overrun) - dir * o.implementOffset.y;
        float sTo = dir * (f.halfLength + o.overrun) - dir * o.implementOffset.y;
        if (i == 0) {
          p.add(f.at(sFrom, tRef), o.workSpeed, true);
        } else {
          // From the end of the last pass, turn onto this pass's line at the
          // same s; the pass itself starts where the implement enters.
          Vec2 last = p.points.back().p;
          Vec2 onto = f.at(sEnd, tRef);
          uTurn(p, last, -heading, onto, o.turnRadius, o.turnSpeed, o.step);
          if (dir * (sFrom - sEnd) > 0) p.lineTo(f.at(sFrom, tRef), o.turnSpeed, false, o.step);
        }
        p.lineTo(f.at(sTo, tRef), o.workSpeed, true, o.step);
        sEnd = sTo;
      }
      Vec2 first = p.points.front().p;
      Vec2 firstHeading = f.axis * (passes.front().forward ? 1.0f : -1.0f);
      float cost = glm::distance(first, start.pos) + 10.0f * (1.0f - glm::dot(firstHeading, start.heading));
      if (cost < bestCost) {
        bestCost = cost;
        best = std::move(p);
      }
    }
  }
  return best;
}

}  // namespace kit
