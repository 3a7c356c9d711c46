// The walk cycle: a figure's limbs swing from how fast its object really
// moves, knees and elbows bend with the gait, it stands still when it stops,
// holds while the game is paused, and the climb-in turns him to the vehicle
// and lifts him onto its step before the game hides him.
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
    cycle->shinL = &rt.createObject("Shin", &cycle->legL.get());
    cycle->shinR = &rt.createObject("Shin", &cycle->legR.get());
    cycle->forearmL = &rt.createObject("Forearm", &cycle->armL.get());
    cycle->forearmR = &rt.createObject("Forearm", &cycle->armR.get());
  }
  // What the knees and elbows did over `s` seconds at `speed`.
  struct Joints {
    float kneeMin = 1e9f, kneeMax = -1e9f;    // left knee, degrees (positive: bent)
    float kneeAtPass = 0;                     // left knee where the left thigh passes under the hip going forward
    float kneeAtFront = 1e9f;                 // left knee at the front of its swing (least seen there)
    float elbowMin = 1e9f, elbowMax = -1e9f;  // left elbow, degrees (positive: bent forward)
  };
  Joints joints(float speed, double s) {
    Joints j;
    float prev = swingOf(cycle->legL.get());
    for (int i = 0, n = static_cast<int>(std::lround(s / kFrame)); i < n; ++i) {
      eng::Object& o = cycle->object();
      o.setPosition(o.position() + Vec3(0, 0, speed * static_cast<float>(kFrame)));
      rt.frame(kFrame);
      float leg = swingOf(cycle->legL.get());
      float knee = swingOf(cycle->shinL.get());
      float elbow = -swingOf(cycle->forearmL.get());
      j.kneeMin = std::min(j.kneeMin, knee);
      j.kneeMax = std::max(j.kneeMax, knee);
      j.elbowMin = std::min(j.elbowMin, elbow);
      j.elbowMax = std::max(j.elbowMax, elbow);
      if (prev > 0 && leg <= 0) j.kneeAtPass = std::max(j.kneeAtPass, knee);  // swinging forward (negative)
      if (leg < -0.9f * cycle->walkSwing) j.kneeAtFront = std::min(j.kneeAtFront, knee);
      prev = leg;
    }
    return j;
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

TEST_F(WalkCycleTest, KneesAndElbowsBendWithTheGaitAndNeverBackwards) {
  Joints stand = joints(0, 2);
  EXPECT_GE(stand.kneeMin, 0.0f);
  EXPECT_LT(stand.kneeMax, 5.0f);  // standing: all but straight
  EXPECT_LT(stand.elbowMax, 12.0f);

  joints(1.5f, 1.0);  // settle into the pace
  Joints walk = joints(1.5f, 4.0);
  EXPECT_GE(walk.kneeMin, 0.0f);                            // a knee never bends the wrong way
  EXPECT_NEAR(walk.kneeMax, cycle->walkKnee + 4.0f, 6.0f);  // most bent in the swing
  EXPECT_GT(walk.kneeAtPass, 0.7f * cycle->walkKnee);       // ... as the leg passes under the body
  EXPECT_LT(walk.kneeAtFront, 0.3f * cycle->walkKnee);      // and near straight reaching forward
  EXPECT_GT(walk.elbowMin, 5.0f);                           // a little bent ...
  EXPECT_LT(walk.elbowMax, 45.0f);                          // ... not a runner's arms
  EXPECT_GT(walk.elbowMax - walk.elbowMin, 10.0f);          // more on the forward swing

  joints(3.8f, 1.0);
  Joints run = joints(3.8f, 3.0);
  EXPECT_GE(run.kneeMin, 0.0f);
  EXPECT_GT(run.kneeMax, walk.kneeMax + 30.0f);  // a runner's heel comes up high
  EXPECT_GT(run.elbowMin, 60.0f);                // arms held near a right angle
  EXPECT_LT(run.elbowMax, 100.0f);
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
  door.setTag("DoorTrigger");
  door.setPosition(Vec3(1.5f, 1, 0));
  eng::Object& far = rt.createObject("Far");
  far.setPosition(Vec3(0, 0, -30));
  rt.createObject("FarDoor", &far).setTag("DoorTrigger");
  cycle->climbTowardsTag = "DoorTrigger";
  rt.frame(kFrame);
  const float rest = cycle->figure->localPosition().y;
  cycle->ClimbIn();
  EXPECT_TRUE(cycle->climbing());
  EXPECT_NEAR(glm::dot(cycle->object().forward(), Vec3(1, 0, 0)), 1.0f, 1e-3f);  // faces the vehicle, not its door
  // Halfway through: the near foot up on the step, its knee bent, the hands
  // on their way up to the rails; not yet risen.
  const int half = static_cast<int>(std::lround(cycle->climbTime / 2 / kFrame));
  for (int i = 0; i < half; ++i) rt.frame(kFrame);
  EXPECT_LT(swingOf(cycle->legL.get()), -60.0f);
  EXPECT_GT(swingOf(cycle->shinL.get()), 70.0f);
  EXPECT_LT(swingOf(cycle->armL.get()), -90.0f);
  EXPECT_LT(cycle->figure->localPosition().y, rest + 0.2f);
  // By the time the game hides him (0.25 s after the door button): up on the
  // step and in towards the cab, the stepping leg pushed nearly straight and
  // the other trailing, its knee bent.
  EXPECT_FLOAT_EQ(cycle->climbTime, 0.25f);
  for (int i = half; i < static_cast<int>(std::lround(cycle->climbTime / kFrame)); ++i) rt.frame(kFrame);
  EXPECT_GT(cycle->figure->localPosition().y, rest + 0.4f);
  EXPECT_GT(cycle->figure->localPosition().z, 0.3f);
  EXPECT_LT(swingOf(cycle->shinL.get()), 45.0f);
  EXPECT_GT(swingOf(cycle->shinR.get()), 50.0f);
  EXPECT_LT(swingOf(cycle->armL.get()), -120.0f);  // holding the rail
}

}  // namespace
}  // namespace kit
