// The walk cycle: a figure's limbs swing from how fast its object really
// moves, stand still when it stops, hold while the game is paused, and the
// climb-in turns him to the vehicle and lifts him onto its step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/PrefStore.h"
#include "engine/core/Runtime.h"
#include "tests/support/EngineRuntime.h"
#include "kits/character/CharacterTypes.h"
#include "kits/character/WalkCycle.h"

namespace kit {
namespace {

using eng::Vec3;
constexpr double kFrame = 1.0 / 60.0;

// The angle of a part about its local x axis, degrees in (-180, 180].
float swingOf(const eng::Object& o) {
  eng::Quat q = o.localRotation();
  return glm::degrees(2.0f * std::atan2(q.x, q.w)) - (q.w < 0 ? 360.0f : 0.0f);
}

class WalkCycleTest : public ::testing::Test {
 protected:
  WalkCycleTest() {
    registerCharacterTypes(rt.types());
    eng::Object& f = rt.createObject("Walker");
    eng::Object& figure = rt.createObject("Figure", &f);
    eng::Object& upper = rt.createObject("Upper", &figure);
    upper.setLocalPosition(Vec3(0, 0.92f, 0));
    cycle = &f.addComponent<WalkCycle>();
    cycle->figure = &figure;
    cycle->upper = &upper;
    cycle->legL = &rt.createObject("LegL", &figure);
    cycle->legR = &rt.createObject("LegR", &figure);
    cycle->armL = &rt.createObject("ArmL", &upper);
    cycle->armR = &rt.createObject("ArmR", &upper);
  }
  // Moves the walker along +z at `speed` m/s for `s` seconds; returns the
  // widest left-leg swing seen, counts the cycles (left leg crossing the
  // middle one way) and keeps the largest product of the left arm's and
  // the left leg's swing (negative while they swing against each other).
  float walk(float speed, double s, int* cycles = nullptr, float* armTimesLeg = nullptr) {
    float widest = 0;
    float prev = swingOf(cycle->legL.get());
    int crossings = 0;
    for (int i = 0, n = static_cast<int>(std::lround(s / kFrame)); i < n; ++i) {
      eng::Object& o = cycle->object();
      o.setPosition(o.position() + Vec3(0, 0, speed * static_cast<float>(kFrame)));
      rt.frame(kFrame);
      float a = swingOf(cycle->legL.get());
      widest = std::max(widest, std::fabs(a));
      if (prev < 0 && a >= 0) ++crossings;
      prev = a;
      if (armTimesLeg && std::fabs(a) > 5) *armTimesLeg = std::max(*armTimesLeg, swingOf(cycle->armL.get()) * a);
    }
    if (cycles) *cycles = crossings;
    return widest;
  }
  std::unique_ptr<eng::Runtime> rtp = furrow::test::makeEngineRuntime();
  eng::Runtime& rt = *rtp;
  WalkCycle* cycle = nullptr;
};

TEST_F(WalkCycleTest, GaitAndSwingFollowTheRealSpeed) {
  EXPECT_LT(walk(0, 2), 3.0f);  // standing: only a sway
  EXPECT_EQ(cycle->gait(), WalkCycle::Gait::Idle);

  int cycles = 0;
  float armTimesLeg = -1e9f;
  walk(1.5f, 1.0);  // settle into the pace
  float walkSwing = walk(1.5f, 4.2, &cycles, &armTimesLeg);
  EXPECT_EQ(cycle->gait(), WalkCycle::Gait::Walk);
  EXPECT_NEAR(cycle->speed(), 1.5f, 0.05f);
  EXPECT_NEAR(walkSwing, cycle->walkSwing, 2.0f);
  // 6.3 m at 1.4 m a cycle: the feet keep pace with the ground.
  EXPECT_NEAR(cycles, 4.5, 1.0);
  EXPECT_LT(armTimesLeg, 0.0f);  // arms swing against the legs
  EXPECT_NEAR(swingOf(cycle->legR.get()), -swingOf(cycle->legL.get()), 0.01f);
  float walkLean = swingOf(cycle->upper.get());

  float runSwing = walk(3.8f, 3.0);
  EXPECT_EQ(cycle->gait(), WalkCycle::Gait::Run);
  EXPECT_NEAR(runSwing, cycle->runSwing, 3.0f);
  EXPECT_GT(swingOf(cycle->upper.get()), walkLean + 4.0f);  // leans into the run

  // Stopped (a wall, or no input): he comes to stand within a second.
  walk(0, 1.0);
  EXPECT_EQ(cycle->gait(), WalkCycle::Gait::Idle);
  EXPECT_LT(std::fabs(swingOf(cycle->legL.get())), 3.0f);
}

TEST_F(WalkCycleTest, APauseHoldsThePoseAndAJumpIsNoStride) {
  walk(1.5f, 1.3);
  float held = swingOf(cycle->legL.get());
  Vec3 bob = cycle->figure->localPosition();
  rt.setTimeScale(0);
  walk(1.5f, 1.0);
  EXPECT_FLOAT_EQ(swingOf(cycle->legL.get()), held);
  EXPECT_EQ(cycle->figure->localPosition(), bob);
  rt.setTimeScale(1);
  // Placed at a start marker 100 m away: not a sprint.
  walk(0, 1.0);
  cycle->object().setPosition(Vec3(100, 0, 100));
  walk(0, 0.2);
  EXPECT_EQ(cycle->gait(), WalkCycle::Gait::Idle);
}

TEST_F(WalkCycleTest, ClimbInTurnsToTheNearestVehicleAndStepsUp) {
  eng::Object& near = rt.createObject("Near");
  near.setPosition(Vec3(3, 0, 0));
  eng::Object& door = rt.createObject("Door", &near);
  door.tag = "DoorTrigger";
  door.setPosition(Vec3(1.5f, 1, 0));
  eng::Object& far = rt.createObject("Far");
  far.setPosition(Vec3(0, 0, -30));
  rt.createObject("FarDoor", &far).tag = "DoorTrigger";
  cycle->climbTowardsTag = "DoorTrigger";
  rt.frame(kFrame);
  const float rest = cycle->figure->localPosition().y;
  cycle->ClimbIn();
  EXPECT_TRUE(cycle->climbing());
  EXPECT_NEAR(glm::dot(cycle->object().forward(), Vec3(1, 0, 0)), 1.0f, 1e-3f);  // faces the vehicle, not its door
  for (int i = 0; i < 20; ++i) rt.frame(kFrame);
  EXPECT_GT(cycle->figure->localPosition().y, rest + 0.2f);
  EXPECT_LT(swingOf(cycle->legL.get()), -20.0f);  // a leg up on the step
  EXPECT_LT(swingOf(cycle->armL.get()), -90.0f);  // reaching up for the rail
}

}  // namespace
}  // namespace kit
