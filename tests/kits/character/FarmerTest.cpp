// The farmer walking: speed, facing, obstacles, the ground, triggers, camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Console.h"
#include "engine/core/Content.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/HeadlessPlatform.h"
#include "tests/support/EngineRuntime.h"
#include "kits/character/CharacterTypes.h"
#include "kits/character/FarmerController.h"
#include "kits/character/FollowCamera.h"

namespace kit {
namespace {

using eng::Key;
using eng::Vec3;
constexpr double kFrame = 1.0 / 60.0;

struct DoorLog : eng::Component {
  int enters = 0, exits = 0;
  void onTriggerEnter(eng::Object& o) override { enters += o.name == "Farmer"; }
  void onTriggerExit(eng::Object& o) override { exits += o.name == "Farmer"; }
};

class FarmerTest : public ::testing::Test {
 protected:
  FarmerTest() {
    eng::registerPhysicsTypes(rt.types());
    registerCharacterTypes(rt.types());
    rt.addSystem(std::make_unique<eng::PhysicsSystem>());
    eng::Object& g = rt.createObject("Ground");
    g.setPosition(Vec3(0, -0.5f, 0));
    g.addComponent<eng::BoxCollider>().size = Vec3(200, 1, 200);
    eng::Object& f = rt.createObject("Farmer");
    auto& rb = f.addComponent<eng::Rigidbody>();
    rb.isKinematic = true;
    auto& cap = f.addComponent<eng::CapsuleCollider>();
    cap.center = Vec3(0, 0.9f, 0);
    cap.height = 1.8f;
    cap.radius = 0.3f;
    farmer = &f.addComponent<FarmerController>();
  }
  eng::Object& solid(const std::string& name, Vec3 pos, Vec3 size, bool trigger = false) {
    eng::Object& o = rt.createObject(name);
    o.setPosition(pos);
    auto& c = o.addComponent<eng::BoxCollider>();
    c.size = size;
    c.isTrigger = trigger;
    return o;
  }
  void seconds(double s) {
    for (int i = 0, n = static_cast<int>(std::lround(s / kFrame)); i < n; ++i) rt.frame(kFrame);
  }
  std::unique_ptr<eng::Runtime> rtp = furrow::test::makeEngineRuntime();
  eng::Runtime& rt = *rtp;
  FarmerController* farmer = nullptr;
};

TEST_F(FarmerTest, WalksAtWalkingPaceAndFacesTheWayHeGoes) {
  rt.input().setKey(Key::W, true);
  seconds(2);
  EXPECT_NEAR(farmer->object().position().z, 3.0f, 0.05f);
  EXPECT_TRUE(farmer->walking());
  rt.input().setKey(Key::W, false);
  rt.input().setKey(Key::D, true);  // to his right: world -X
  seconds(1);
  EXPECT_NEAR(farmer->object().position().x, -1.5f, 0.1f);
  EXPECT_NEAR(glm::dot(farmer->object().forward(), Vec3(-1, 0, 0)), 1.0f, 1e-3f);
  rt.input().setKey(Key::D, false);
  seconds(0.5);
  EXPECT_FALSE(farmer->walking());
  // The on-screen stick at half way walks at half speed.
  Vec3 p = farmer->object().position();
  farmer->StickY(50);
  seconds(2);
  EXPECT_NEAR(farmer->object().position().z - p.z, 1.5f, 0.05f);
  farmer->StickRelease();
  seconds(0.5);
  EXPECT_FALSE(farmer->walking());
}

TEST_F(FarmerTest, DirectionsFollowTheView) {
  eng::Object& cam = rt.createObject("Cam");
  cam.setEulerAngles(Vec3(20, 90, 0));  // looking down towards +X
  farmer->view = &cam;
  farmer->ForwardDown();
  seconds(2);
  EXPECT_NEAR(farmer->object().position().x, 3.0f, 0.05f);
  EXPECT_NEAR(farmer->object().position().y, 0.0f, 1e-3f);
}

TEST_F(FarmerTest, StopsAtWallsStepsUpKerbsAndTriggersNoticeHim) {
  solid("Wall", Vec3(0, 1, 3), Vec3(4, 2, 0.2f));
  auto& door = solid("DoorTrigger", Vec3(0, 1, 2.5f), Vec3(2, 2, 0.6f), true).addComponent<DoorLog>();
  rt.input().setKey(Key::W, true);
  seconds(4);
  EXPECT_LT(farmer->object().position().z, 2.9f - 0.3f + 0.01f);
  EXPECT_GT(farmer->object().position().z, 2.4f);
  EXPECT_EQ(door.enters, 1);  // he stands in it, at the wall
  EXPECT_EQ(door.exits, 0);
  rt.input().setKey(Key::W, false);
  rt.input().setKey(Key::S, true);
  seconds(2);
  EXPECT_EQ(door.exits, 1);
  rt.input().setKey(Key::S, false);
  // A 0.2 m kerb to his left (+X) is stepped onto.
  solid("Kerb", Vec3(5, 0.1f, 0), Vec3(4, 0.2f, 20));
  rt.input().setKey(Key::A, true);
  seconds(3);
  EXPECT_GT(farmer->object().position().x, 3.2f);
  EXPECT_NEAR(farmer->object().position().y, 0.2f, 1e-3f);
}

TEST_F(FarmerTest, FollowCameraStaysBehindAndAbove) {
  eng::Object& cam = rt.createObject("FarmerCam");
  auto& fc = cam.addComponent<FollowCamera>();
  fc.target = &farmer->object();
  seconds(0.1);
  EXPECT_NEAR(cam.position().z, -4.0f, 1e-3f);
  EXPECT_NEAR(cam.position().y, 2.2f, 1e-3f);
  rt.input().setKey(Key::W, true);
  seconds(4);
  float gap = farmer->object().position().z - cam.position().z;
  EXPECT_GT(gap, 3.5f);
  EXPECT_LT(gap, 5.0f);
  EXPECT_GT(glm::dot(cam.forward(), Vec3(0, 0, 1)), 0.8f);
  // The player's camera distance: further behind and higher, at once.
  rt.input().setKey(Key::W, false);
  seconds(0.5);
  FollowCamera::setZoom(1.5f);
  cam.setActive(false);
  cam.setActive(true);  // shown again: straight to its place
  seconds(0.1);
  const Vec3 at = farmer->object().position();
  EXPECT_NEAR(glm::length(Vec3(cam.position().x - at.x, 0, cam.position().z - at.z)), 4.0f * 1.5f, 0.05f);
  EXPECT_NEAR(cam.position().y - at.y, 2.2f * 1.5f, 0.05f);
  FollowCamera::setZoom(1.0f);
}

// With his own camera as the view: back walks him towards the camera, a
// side key walks him across it, and neither swings the camera round; a
// short tap turns him a little, not half round; Shift runs.
TEST_F(FarmerTest, MovesRelativeToAStillCameraAndRunsWithShift) {
  eng::Object& cam = rt.createObject("FarmerCam");
  auto& fc = cam.addComponent<FollowCamera>();
  fc.target = &farmer->object();
  farmer->view = &cam;
  seconds(0.1);
  struct Case {
    Key key;
    bool shift;
    Vec3 way;      // world direction he should go (the camera looks along +Z)
    float metres;  // in 2 s
  };
  const Case cases[] = {{Key::S, false, Vec3(0, 0, -1), 3.0f},
                        {Key::D, false, Vec3(-1, 0, 0), 3.0f},
                        {Key::A, false, Vec3(1, 0, 0), 3.0f},
                        {Key::W, true, Vec3(0, 0, 1), 2 * farmer->runSpeed}};
  for (const Case& c : cases) {
    SCOPED_TRACE("key " + std::to_string(static_cast<int>(c.key)) + (c.shift ? " with shift" : ""));
    Vec3 from = farmer->object().position();
    rt.input().setKey(c.key, true);
    rt.input().setKey(Key::Shift, c.shift);
    seconds(0.8);
    EXPECT_GT(glm::dot(fc.heading(), Vec3(0, 0, 1)), 0.99f) << "a step does not swing the camera";
    seconds(1.2);
    rt.input().setKey(c.key, false);
    rt.input().setKey(Key::Shift, false);
    Vec3 moved = farmer->object().position() - from;
    EXPECT_GT(glm::dot(moved, c.way), c.metres - 0.5f);
    EXPECT_LT(glm::length(moved - c.way * glm::dot(moved, c.way)), 0.3f) << "straight, not in a circle";
    // Then the camera comes back behind the way the test looks (+Z).
    fc.orbit(glm::degrees(std::atan2(fc.heading().x, fc.heading().z)));
    seconds(1.5);
  }
  // A 0.1 s tap to the side turns him well under 90 degrees.
  rt.input().setKey(Key::W, true);
  seconds(0.5);
  rt.input().setKey(Key::W, false);
  Vec3 facing = farmer->object().forward();
  rt.input().setKey(Key::D, true);
  seconds(0.1);
  rt.input().setKey(Key::D, false);
  seconds(0.2);
  float turned = glm::degrees(std::acos(std::clamp(glm::dot(facing, farmer->object().forward()), -1.0f, 1.0f)));
  EXPECT_GT(turned, 10.0f);
  EXPECT_LT(turned, 40.0f);
}

TEST_F(FarmerTest, FollowCameraComesRoundBehindSlowlyAndIsPulledInByWalls) {
  eng::Object& cam = rt.createObject("FarmerCam");
  auto& fc = cam.addComponent<FollowCamera>();
  fc.target = &farmer->object();
  farmer->view = &cam;
  seconds(0.1);
  // Walking away at an angle, the camera comes round the way he goes, slowly.
  auto turned = [&] { return glm::degrees(std::acos(std::clamp(glm::dot(fc.heading(), Vec3(0, 0, 1)), -1.0f, 1.0f))); };
  farmer->StickX(70);
  farmer->StickY(70);
  seconds(0.5);
  EXPECT_GT(turned(), 3.0f);
  EXPECT_LT(turned(), 20.0f);
  seconds(2);
  farmer->StickRelease();
  EXPECT_GT(turned(), 40.0f);
  // A wall right behind him: the camera stays in front of it.
  eng::Vec3 at = farmer->object().position();
  eng::Vec3 back = -fc.heading();
  eng::Object& wall = solid("Wall", at + back * 2.0f + Vec3(0, 2, 0), Vec3(20, 4, 0.4f));
  wall.setRotation(farmer->object().rotation());
  seconds(0.5);
  float behind = glm::dot(cam.position() - at, back);
  EXPECT_GT(behind, 0.5f);
  EXPECT_LT(behind, 2.0f - 0.2f) << "in front of the wall, not in it or beyond";
}

}  // namespace
}  // namespace kit
