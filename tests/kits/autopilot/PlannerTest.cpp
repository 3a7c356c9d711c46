// The autopilot's planners without physics: coverage passes over a field,
// pure pursuit on a bicycle model, ways around obstacles.
#include <gtest/gtest.h>

#include <cmath>

#include "kits/autopilot/CoveragePlanner.h"
#include "kits/autopilot/GridPlanner.h"
#include "kits/autopilot/PurePursuit.h"

namespace kit {
namespace {

// Runs a kinematic bicycle (rear-axle reference) along the path with pure
// pursuit; calls probe(pose) every step. Returns the steps taken.
template <class Probe>
int drive(const Path& path, Pose2 pose, float wheelbase, float maxSteerDeg, float speed, Probe probe,
          int maxSteps = 200000) {
  PurePursuit pp;
  const float dt = 1.0f / 60.0f;
  float maxDelta = maxSteerDeg * 3.14159265f / 180.0f;
  int steps = 0;
  for (; steps < maxSteps; ++steps) {
    auto out = pp.step(path, pose, 2.5f + 0.25f * speed * 3.6f);
    if (out.done) break;
    float delta = std::clamp(std::atan(out.curvature * wheelbase), -maxDelta, maxDelta);
    float k = std::tan(delta) / wheelbase;  // to the right
    float ds = speed * dt;
    // Turn right by k * ds: heading rotates towards rightOf(heading).
    float a = k * ds;
    Vec2 h = pose.heading * std::cos(a) + rightOf(pose.heading) * std::sin(a);
    pose.pos += (pose.heading + h) * 0.5f * ds;
    pose.heading = glm::normalize(h);
    probe(pose);
  }
  return steps;
}

TEST(CoveragePlanner, PassesCoverTheWholeRectangleWithTheImplement) {
  struct Case {
    float length, width, swath, radius, implBack;
    float angleDeg;
  };
  // Wide and narrow fields, swaths narrower and wider than the turning
  // circle (omega turns and plain U-turns), an implement behind the axle,
  // fields turned on the ground.
  const Case cases[] = {
      {40, 30, 3.0f, 5.0f, -2.5f, 0},
      {60, 12, 4.0f, 3.0f, -3.0f, 30},
      {20, 25, 6.0f, 2.5f, 0.0f, 90},
      {30, 2, 3.0f, 4.0f, -1.0f, 135},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.length << " x " << c.width << " swath " << c.swath);
    float a = c.angleDeg * 3.14159265f / 180.0f;
    FieldRect f;
    f.center = Vec2(10, -5);
    f.axis = Vec2(std::sin(a), std::cos(a));
    f.halfLength = c.length / 2;
    f.halfWidth = c.width / 2;
    CoverageOptions o;
    o.swath = c.swath;
    o.turnRadius = c.radius;
    o.implementOffset = Vec2(0, c.implBack);
    Path p = coveragePath(f, o, Pose2{f.at(-f.halfLength - 10, 0), f.axis});
    ASSERT_GT(p.size(), 2u);
    // Sweep the implement (as wide as the swath) along the path's working
    // stretches, marking cells of a fine grid over the field.
    const float cell = 0.25f;
    int ns = static_cast<int>(c.length / cell), nt = static_cast<int>(c.width / cell);
    std::vector<char> hit(static_cast<size_t>(ns) * nt, 0);
    for (size_t i = 1; i < p.size(); ++i) {
      if (!p.points[i].work || !p.points[i - 1].work) continue;
      Vec2 h = unitOr(p.points[i].p - p.points[i - 1].p, f.axis);
      for (int k = 0; k <= 4; ++k) {
        Vec2 ref = glm::mix(p.points[i - 1].p, p.points[i].p, k / 4.0f);
        Vec2 impl = ref + h * o.implementOffset.y + rightOf(h) * o.implementOffset.x;
        for (float w = -c.swath / 2; w <= c.swath / 2 + 1e-3f; w += cell / 2) {
          Vec2 q = impl + rightOf(h) * w - f.center;
          int is = static_cast<int>(std::floor((glm::dot(q, f.axis) + f.halfLength) / cell));
          int it = static_cast<int>(std::floor((glm::dot(q, f.across()) + f.halfWidth) / cell));
          if (is >= 0 && it >= 0 && is < ns && it < nt) hit[static_cast<size_t>(it) * ns + is] = 1;
        }
      }
    }
    int missed = 0;
    for (char h : hit) missed += !h;
    EXPECT_EQ(missed, 0) << "cells of the field never under the implement";
    // Every turn is drivable: no sharper than the planned radius.
    for (size_t i = 1; i + 1 < p.size(); ++i) {
      Vec2 a0 = p.points[i - 1].p, a1 = p.points[i].p, a2 = p.points[i + 1].p;
      float l1 = glm::distance(a0, a1), l2 = glm::distance(a1, a2);
      if (l1 < 1e-3f || l2 < 1e-3f) continue;
      float turn = std::acos(std::clamp(glm::dot((a1 - a0) / l1, (a2 - a1) / l2), -1.0f, 1.0f));
      EXPECT_LE(turn / ((l1 + l2) / 2), 1.0f / c.radius * 1.15f) << "at point " << i;
    }
  }
}

TEST(CoveragePlanner, FitFieldFindsATurnedRectangleAndPassesRunAlongItsLongSide) {
  std::vector<Vec2> pts;
  float a = 0.4f;
  Vec2 ax(std::sin(a), std::cos(a)), ac = rightOf(ax);
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 8; ++j) pts.push_back(Vec2(3, 4) + ax * (i * 1.0f) + ac * (j * 1.0f));
  FieldRect f = fitField(pts, 0.5f);
  EXPECT_NEAR(f.halfLength, 10.0f, 0.05f);
  EXPECT_NEAR(f.halfWidth, 4.0f, 0.05f);
  EXPECT_GT(std::abs(glm::dot(f.axis, ax)), 0.999f);
  for (Vec2 p : pts) EXPECT_TRUE(f.contains(p, 1e-3f));
  EXPECT_EQ(planPasses(f, CoverageOptions{}, -1, true).size(), 3u);  // 8 m at 3 m a swath
}

TEST(PurePursuit, ConvergesOnAStraightLineFromAnOffsetAndAnAngle) {
  Path line;
  line.add(Vec2(0, 0), 8);
  line.lineTo(Vec2(0, 120), 8);
  for (float offset : {-3.0f, 2.0f}) {
    for (float angleDeg : {-30.0f, 0.0f, 25.0f}) {
      SCOPED_TRACE(testing::Message() << "offset " << offset << " angle " << angleDeg);
      float a = angleDeg * 3.14159265f / 180.0f;
      Pose2 start{Vec2(offset, 0), Vec2(std::sin(a), std::cos(a))};
      float worstLate = 0, worstAll = 0;
      drive(line, start, 2.0f, 34.0f, 2.5f, [&](const Pose2& p) {
        worstAll = std::max(worstAll, std::abs(p.pos.x));
        if (p.pos.y > 30) worstLate = std::max(worstLate, std::abs(p.pos.x) + 5 * std::abs(p.heading.x));
      });
      EXPECT_LT(worstLate, 0.1f) << "still off the line after 30 m";
      EXPECT_LT(worstAll, std::abs(offset) + 3.0f) << "swung wide";
    }
  }
}

TEST(PurePursuit, FollowsACoveragePathWithOmegaTurnsLoopByLoop) {
  FieldRect f{Vec2(0, 0), Vec2(0, 1), 15, 6};
  CoverageOptions o;
  o.swath = 3;
  o.turnRadius = 4.5f;  // wider than the passes are apart: omega turns
  Path p = coveragePath(f, o, Pose2{Vec2(-4.5f, -30), Vec2(0, 1)});
  Pose2 start{p.points.front().p, Vec2(0, 1)};
  float worst = 0;
  size_t last = 0;
  PurePursuit probePP;
  drive(p, start, 2.0f, 34.0f, 2.0f, [&](const Pose2& pose) {
    auto o2 = probePP.step(p, pose, 2.5f);
    worst = std::max(worst, std::abs(o2.crossTrack));
    last = probePP.segment();
  });
  EXPECT_LT(worst, 1.0f);
  EXPECT_EQ(last + 2, p.size()) << "stopped short of the end";
}

TEST(GridPlanner, GoesAroundAWallAndEveryLegIsClear) {
  GridPlanner g(Vec2(-30, -30), Vec2(30, 30), 0.5f);
  g.block(Footprint{Vec2(0, 0), Vec2(1, 0), Vec2(15, 0.5f)}, 1.5f);
  auto way = g.plan(Vec2(0, -10), Vec2(0, 10));
  ASSERT_GE(way.size(), 3u);
  EXPECT_EQ(way.front(), Vec2(0, -10));
  EXPECT_EQ(way.back(), Vec2(0, 10));
  for (size_t i = 1; i < way.size(); ++i) EXPECT_TRUE(g.lineFree(way[i - 1], way[i]));
  // A goal inside an obstacle: the nearest free cell is reached instead.
  auto near = g.plan(Vec2(0, -10), Vec2(0, -0.2f));
  ASSERT_FALSE(near.empty());
  EXPECT_LT(glm::distance(near.back(), Vec2(0, -0.2f)), 3.0f);
  EXPECT_FALSE(g.blocked(near.back()));
  // A wall from edge to edge: no way.
  g.block(Footprint{Vec2(0, 0), Vec2(1, 0), Vec2(40, 0.5f)}, 0);
  EXPECT_TRUE(g.plan(Vec2(0, -10), Vec2(0, 10)).empty());
}

}  // namespace
}  // namespace kit
