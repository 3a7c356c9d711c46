// The pilots on the real vehicle and farmer: the tractor follows a path with
// a U-turn through the shared driving input and stops at its end; the
// farmer walks round a wall through his stick.
#include <gtest/gtest.h>

#include "engine/physics/Rigidbody.h"
#include "kits/autopilot/CoveragePlanner.h"
#include "kits/autopilot/FarmerPilot.h"
#include "kits/autopilot/GridPlanner.h"
#include "kits/autopilot/SceneObstacles.h"
#include "kits/autopilot/TractorPilot.h"
#include "kits/character/CharacterTypes.h"
#include "kits/character/FarmerController.h"
#include "tests/kits/vehicle/VehicleRig.h"

namespace kit {
namespace {

constexpr double kFrame = 1.0 / 60.0;

class PilotTest : public ::testing::Test {
 protected:
  // rt refers to what rtp owns, so rtp must stay declared before it: members are initialised in
  // declaration order.
  PilotTest() : rtp(rig::makeRuntime()), rt(*rtp) {}
  // VehicleInput is shared static state, so it is cleared here or one test's held controls would
  // reach the next.
  ~PilotTest() override { VehicleInput::reset(); }
  std::unique_ptr<eng::Runtime> rtp;
  eng::Runtime& rt;
};

TEST_F(PilotTest, TractorFollowsPassesAndAUTurnThenStopsAtTheEnd) {
  rig::ground(rt);
  auto& v = rig::tractor(rt);
  // Half a second of simulation passes before the pose is read, since the whole path is laid out
  // from that pose.
  for (int i = 0; i < 30; ++i) rt.frame(kFrame);
  TractorPilot pilot(v);
  EXPECT_NEAR(pilot.wheelbase(), 2.0f, 0.01f);
  Pose2 start = pilot.pose();
  // Up 25 m, a U-turn 8 m across, back 25 m.
  Path p;
  p.add(start.pos, 10);
  p.lineTo(start.pos + Vec2(0, 25), 10);
  Vec2 a = p.points.back().p;
  // The exit lies 8 m to the side, twice the 4 m radius, so a plain half circle joins the two
  // legs.
  uTurn(p, a, Vec2(0, 1), a + Vec2(-8, 0), 4.0f, 6, 0.5f);
  p.lineTo(a + Vec2(-8, -25), 10);
  pilot.follow(p);
  float worst = 0;
  int frames = 0;
  PurePursuit probe;
  // If the tractor never stops, the loop ends at 5400 frames and the 3600 limit below fails.
  for (; frames < 60 * 90; ++frames) {
    auto out = pilot.update(static_cast<float>(kFrame));
    rt.frame(kFrame);
    // Being done is not enough: the loop runs on until the tractor has also come to rest.
    if (out.done && pilot.stopped()) break;
    // The probe keeps its own progress along the path and only measures; its result steers
    // nothing.
    worst = std::max(worst, std::abs(probe.step(p, pilot.pose(), 2).crossTrack));
  }
  EXPECT_GT(frames, 60 * 10) << "58 m cannot take less";
  EXPECT_LT(frames, 60 * 60) << "took too long";
  EXPECT_LT(worst, 0.8f) << "strayed from the path";
  EXPECT_LT(glm::distance(pilot.pose().pos, p.points.back().p), 1.5f);
  EXPECT_LT(std::abs(v.speedKmh()), 0.5f);
  EXPECT_TRUE(VehicleInput::holding()) << "drives through the shared input";
}

TEST_F(PilotTest, FarmerWalksRoundAWallToThePoint) {
  registerCharacterTypes(rt.types());
  rig::ground(rt);
  eng::Object& wall = rt.createObject("Wall");
  wall.setPosition(eng::Vec3(0, 1, 5));
  wall.addComponent<eng::BoxCollider>().size = eng::Vec3(8, 2, 0.4f);
  eng::Object& farmer = rt.createObject("Farmer");
  farmer.setActive(false);
  auto& rb = farmer.addComponent<eng::Rigidbody>();
  rb.isKinematic = true;
  farmer.addComponent<eng::CapsuleCollider>().height = 1.8f;
  auto& fc = farmer.addComponent<FarmerController>();
  farmer.setActive(true);
  rt.frame(kFrame);

  ObstacleQuery q;
  // Compared by address, so the farmer's own capsule is not counted as an obstacle in his way.
  q.skip = [&](const eng::Object& o) { return &o == &farmer; };
  auto obstacles = sceneObstacles(rt, q);
  ASSERT_EQ(obstacles.size(), 1u) << "the wall, and not the flat ground";
  GridPlanner grid(Vec2(-20, -20), Vec2(20, 20), 0.25f);
  // The wall spans x -4 to 4 across the straight line to the goal, so the way needs at least one
  // corner between its ends.
  for (auto& o : obstacles) grid.block(o.footprint, 0.45f);
  auto way = grid.plan(Vec2(0, 0), Vec2(0, 10));
  ASSERT_GE(way.size(), 3u);
  FarmerPilot walker(fc);
  walker.walk(way);
  int frames = 0;
  // The pilot updates before each frame, and arrival ends the loop without stepping another.
  while (!walker.update() && frames < 60 * 40) {
    rt.frame(kFrame);
    ++frames;
  }
  EXPECT_LT(glm::distance(walker.position(), Vec2(0, 10)), 0.3f);
  EXPECT_LT(frames, 60 * 20);
}

}  // namespace
}  // namespace kit
