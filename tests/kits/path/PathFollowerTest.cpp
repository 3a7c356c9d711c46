// The path follower: speed along the path, loop and end, pause with and
// without a time limit, resume from where it stopped.
#include <gtest/gtest.h>

#include "engine/core/Console.h"
#include "engine/core/Content.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Runtime.h"
#include "engine/platform/HeadlessPlatform.h"
#include "tests/support/EngineRuntime.h"
#include "kits/path/PathFollower.h"
#include "kits/path/PathTypes.h"

namespace kit {
namespace {

using eng::Vec3;
constexpr double kFrame = 1.0 / 60.0;

class PathFollowerTest : public ::testing::Test {
 protected:
  PathFollowerTest() { registerPathTypes(rt.types()); }
  // A square of 10 m sides, corners as waypoint objects; the car starts at the first corner.
  PathFollower& car(bool loop = true) {
    for (Vec3 p : {Vec3(0, 0, 0), Vec3(10, 0, 0), Vec3(10, 0, 10), Vec3(0, 0, 10)}) {
      eng::Object& w = rt.createObject("Point" + std::to_string(corners.size()));
      w.setPosition(p);
      corners.emplace_back(&w);
    }
    eng::Object& c = rt.createObject("Car");
    auto& f = c.addComponent<PathFollower>();
    f.waypoints = corners;
    f.speed = 2;
    f.loop = loop;
    return f;
  }
  void seconds(double s) {
    for (int i = 0, n = static_cast<int>(std::lround(s / kFrame)); i < n; ++i) rt.frame(kFrame);
  }
  std::unique_ptr<eng::Runtime> rtp = furrow::test::makeEngineRuntime();
  eng::Runtime& rt = *rtp;
  std::vector<eng::Ref<eng::Object>> corners;
};

TEST_F(PathFollowerTest, MovesAtItsSpeedAndTurnsTheCorners) {
  auto& f = car();
  seconds(3);  // 6 m along the first side
  EXPECT_NEAR(f.object().position().x, 6.0f, 0.05f);
  EXPECT_EQ(f.targetIndex(), 1);
  EXPECT_NEAR(glm::dot(f.object().forward(), Vec3(1, 0, 0)), 1.0f, 1e-3f);
  seconds(3);  // round the corner: 4 m on, then 2 m up the second side
  EXPECT_NEAR(f.object().position().x, 10.0f, 0.05f);
  EXPECT_NEAR(f.object().position().z, 2.0f, 0.05f);
  EXPECT_EQ(f.targetIndex(), 2);
  seconds(14);  // 40 m is one lap: back near the start, heading for the second corner again
  EXPECT_NEAR(f.object().position().x, 0.0f, 0.1f);
  EXPECT_NEAR(f.object().position().z, 0.0f, 0.1f);
  EXPECT_FALSE(f.finished());
}

TEST_F(PathFollowerTest, PauseWithNoTimeLimitHoldsUntilResumedThenCarriesOn) {
  auto& f = car();
  seconds(3);
  f.pause(0);
  Vec3 stopped = f.object().position();
  seconds(10);
  EXPECT_EQ(f.object().position(), stopped);
  EXPECT_TRUE(f.paused());
  f.resume();
  seconds(1);  // from where it stopped, towards the same corner
  EXPECT_NEAR(f.object().position().x, stopped.x + 2.0f, 0.05f);
  EXPECT_NEAR(f.object().position().z, 0.0f, 1e-4f);
  EXPECT_EQ(f.targetIndex(), 1);
  // Pausing twice and resuming once is enough; resuming while moving changes nothing.
  f.pause();
  f.pause();
  f.resume();
  f.resume();
  seconds(0.5);
  EXPECT_NEAR(f.object().position().x, stopped.x + 3.0f, 0.05f);
}

TEST_F(PathFollowerTest, TimedPauseResumesByItselfAndStopsWithTheTimeScale) {
  auto& f = car();
  f.pause(2);
  seconds(1.5);
  EXPECT_EQ(f.object().position(), Vec3(0, 0, 0));
  rt.setTimeScale(0);
  seconds(5);
  EXPECT_TRUE(f.paused());  // game time stood still
  rt.setTimeScale(1);
  seconds(1.5);
  EXPECT_FALSE(f.paused());
  EXPECT_NEAR(f.object().position().x, 2.0f, 0.1f);
}

TEST_F(PathFollowerTest, WithoutLoopItStopsAtTheLastPointAndOperationsWorkByName) {
  auto& f = car(false);
  seconds(25);
  EXPECT_TRUE(f.finished());
  EXPECT_NEAR(glm::length(f.object().position() - Vec3(0, 0, 10)), 0.0f, 1e-4f);
  auto& g = car();
  g.points = {Vec3(0, 0, 5)};
  g.waypoints.clear();  // fixed points
  rt.callOperation(g, "Pause", eng::ArgKind::None, 0, "");
  seconds(1);
  EXPECT_EQ(g.object().position(), Vec3(0, 0, 0));
  rt.callOperation(g, "Resume", eng::ArgKind::None, 0, "");
  seconds(1);
  EXPECT_NEAR(g.object().position().z, 2.0f, 0.05f);
}

TEST_F(PathFollowerTest, AMissingWaypointIsLoggedAndTheGameGoesOn) {
  auto& f = car();
  rt.destroy(*corners[1]);
  seconds(1);
  bool logged = false;
  for (auto& l : rt.log().all())
    logged |= l.find("PathFollower") != std::string::npos && l.find("missing") != std::string::npos;
  EXPECT_TRUE(logged);
  EXPECT_EQ(f.object().position(), Vec3(0, 0, 0));
}

}  // namespace
}  // namespace kit
