// The tractor on flat ground: driving, reversing, braking, turning circle,
// the kinematic hold, trigger patches under the wheels, input sources.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "kits/vehicle/DrivingCamera.h"
#include "kits/vehicle/MobileControls.h"
#include "tests/kits/vehicle/VehicleRig.h"

namespace kit {
namespace {

using eng::Vec3;
constexpr double kFrame = 1.0 / 60.0;

class VehicleTest : public ::testing::Test {
 protected:
  VehicleTest() : rtp(rig::makeRuntime()), rt(*rtp) {}
  ~VehicleTest() override { VehicleInput::reset(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) rt.frame(kFrame);
  }
  void seconds(double s) { frames(static_cast<int>(std::lround(s / kFrame))); }
  std::unique_ptr<eng::Runtime> rtp;
  eng::Runtime& rt;
};

TEST_F(VehicleTest, DrivesTwentyMetresSteadilyStopsOnTheBrakeAndReverses) {
  rig::ground(rt);
  auto& v = rig::tractor(rt);
  v.playerControlled = false;
  eng::Object& t = v.object();
  seconds(1);
  EXPECT_EQ(v.wheelsOnGround(), 4);
  Vec3 start = t.position();
  EXPECT_NEAR(start.y, 0.65f, 0.1f);
  v.throttle = 1;
  double took = 0;
  while (t.position().z - start.z < 20 && took < 20) {
    frames(1);
    took += kFrame;
  }
  EXPECT_LT(took, 8.0) << "20 m took too long";
  seconds(6);
  // Steady at the top speed: no wobble, no drift, no lift.
  float top = 0, low = 100;
  for (int i = 0; i < 120; ++i) {
    frames(1);
    top = std::max(top, v.speedKmh());
    low = std::min(low, v.speedKmh());
  }
  EXPECT_GT(low, 22.0f);
  EXPECT_LT(top, 26.5f);
  EXPECT_LT(std::abs(t.position().x - start.x), 0.5f);
  EXPECT_NEAR(t.position().y, start.y, 0.05f);
  EXPECT_GT(glm::dot(t.up(), Vec3(0, 1, 0)), 0.995f);

  // Full brake: stops within a few metres and stays stopped.
  v.throttle = 0;
  v.brake = 1;
  float z0 = t.position().z;
  seconds(3);
  EXPECT_NEAR(v.forwardSpeed(), 0.0f, 0.05f);
  EXPECT_LT(t.position().z - z0, 10.0f);
  float zStop = t.position().z;
  seconds(1);
  EXPECT_NEAR(t.position().z, zStop, 0.02f);

  // Reverse gear: backs up at no more than the reverse limit.
  v.brake = 0;
  v.setGear(-1);
  v.throttle = 1;
  seconds(6);
  EXPECT_LT(t.position().z, zStop - 5.0f);
  EXPECT_LT(v.speedKmh(), -7.0f);
  EXPECT_GT(v.speedKmh(), -10.5f);
}

TEST_F(VehicleTest, BackingOffInForwardGearBrakesThenReverses) {
  rig::ground(rt);
  auto& v = rig::tractor(rt);
  v.playerControlled = false;
  seconds(0.5);
  v.throttle = 1;
  seconds(4);
  ASSERT_GT(v.speedKmh(), 15.0f);
  float before = v.speedKmh();
  v.throttle = -1;
  seconds(0.25);
  EXPECT_GT(v.speedKmh(), 0.5f);  // first it brakes
  EXPECT_LT(v.speedKmh(), before - 3.0f);
  seconds(5);
  EXPECT_LT(v.speedKmh(), -5.0f);  // then it backs up
}

TEST_F(VehicleTest, TurningCircleIsSixToEightMetres) {
  rig::ground(rt);
  auto& v = rig::tractor(rt);
  v.playerControlled = false;
  seconds(0.5);
  v.steer = 1;
  Vec3 lo(1e9f), hi(-1e9f);
  for (int i = 0; i < 60 * 30; ++i) {
    v.throttle = v.speedKmh() < 6 ? 0.5f : 0.0f;  // walking pace
    frames(1);
    if (i > 60 * 8) {
      lo = glm::min(lo, v.object().position());
      hi = glm::max(hi, v.object().position());
    }
  }
  float dx = hi.x - lo.x, dz = hi.z - lo.z;
  std::printf("turning circle %.2f x %.2f m\n", dx, dz);
  EXPECT_GE(dx, 6.0f);
  EXPECT_LE(dx, 8.0f);
  EXPECT_GE(dz, 6.0f);
  EXPECT_LE(dz, 8.0f);
  EXPECT_NEAR(dx, dz, 0.3f);  // a circle, not a drift
  // Steering right from heading +Z turns towards -X.
  EXPECT_LT(lo.x, -5.0f);
}

TEST_F(VehicleTest, FullLockAtTopSpeedAndAGentleHillNeitherFlipNorStall) {
  rig::ground(rt);
  // An 8 degree ramp rising along +Z, 40 m ahead.
  rig::ground(rt, Vec3(20, 1, 60), Vec3(0, -0.5f + 60 * 0.5f * std::sin(glm::radians(8.0f)) - 0.2f, 40 + 30), -8.0f, "Hill");
  auto& v = rig::tractor(rt);
  v.playerControlled = false;
  seconds(0.5);
  v.throttle = 1;
  float lowestUp = 1, slowest = 100;
  for (int i = 0; i < 60 * 14; ++i) {
    frames(1);
    lowestUp = std::min(lowestUp, glm::dot(v.object().up(), Vec3(0, 1, 0)));
    if (i > 60 * 8) slowest = std::min(slowest, v.speedKmh());
  }
  EXPECT_GT(v.object().position().y, 3.0f);  // up the hill
  EXPECT_GT(slowest, 12.0f);                 // still pulling on the slope
  EXPECT_GT(lowestUp, 0.95f);
  // Back on the flat: full lock at top speed.
  v.object().setPosition(Vec3(-200, 0.7f, 0));
  v.object().setRotation(eng::Quat(1, 0, 0, 0));
  seconds(6);
  ASSERT_GT(v.speedKmh(), 22.0f);
  v.steer = 1;
  lowestUp = 1;
  for (int i = 0; i < 60 * 6; ++i) {
    frames(1);
    lowestUp = std::min(lowestUp, glm::dot(v.object().up(), Vec3(0, 1, 0)));
  }
  EXPECT_GT(lowestUp, 0.9f);  // leans, never tips
  EXPECT_EQ(v.wheelsOnGround(), 4);
}

TEST_F(VehicleTest, HeldAsKinematicTheVehicleDoesNothingUntilReleased) {
  rig::ground(rt);
  auto& v = rig::tractor(rt);
  v.playerControlled = false;
  auto* rb = v.body();
  seconds(0.5);
  v.throttle = 1;
  seconds(3);
  ASSERT_GT(v.speedKmh(), 10.0f);
  rb->setKinematic(true);  // the handbrake
  Vec3 held = v.object().position();
  eng::Quat rot = v.object().rotation();
  seconds(2);
  EXPECT_EQ(v.object().position(), held);
  EXPECT_EQ(v.object().rotation(), rot);
  rb->setKinematic(false);
  seconds(2);
  EXPECT_GT(v.object().position().z, held.z + 3.0f);
  EXPECT_EQ(v.wheelsOnGround(), 4);
}

TEST_F(VehicleTest, TriggerPatchesUnderTheWheelsDoNotStopIt) {
  rig::ground(rt);
  // A strip of 2 m trigger patches, 1.2 m high, that the wheels roll through.
  int entered = 0;
  struct Counter : eng::Component {
    int* n = nullptr;
    void onTriggerEnter(eng::Object& o) override {
      if (o.name == "Tractor" || o.name == "Body") ++*n;
    }
  };
  for (int i = 0; i < 20; ++i) {
    eng::Object& p = rt.createObject("Patch" + std::to_string(i));
    p.setPosition(Vec3(0, 0.6f, 4.0f + i * 2.0f));
    auto& c = p.addComponent<eng::BoxCollider>();
    c.size = Vec3(4, 1.2f, 2);
    c.isTrigger = true;
    p.addComponent<Counter>().n = &entered;
  }
  auto& v = rig::tractor(rt);
  v.playerControlled = false;
  seconds(0.5);
  float y = v.object().position().y;
  v.throttle = 1;
  seconds(8);
  EXPECT_GT(v.object().position().z, 40.0f);
  EXPECT_NEAR(v.object().position().y, y, 0.05f);  // rode on the ground, not on the patches
  EXPECT_GE(entered, 20);
}

TEST_F(VehicleTest, ConsoleDriveHoldsUntilReleasedAndReportsTheVehicle) {
  rig::ground(rt);
  auto& v = rig::tractor(rt);
  auto& con = rt.console();
  seconds(0.5);
  EXPECT_EQ(con.run("drive 1 0 0"), "drive held 1 0 0\nok\n");
  seconds(3);
  EXPECT_GT(v.speedKmh(), 10.0f);
  std::string out = con.run("vehicle Tractor");
  EXPECT_NE(out.find("gear forward\n"), std::string::npos) << out;
  EXPECT_NE(out.find("throttle 1 steer 0 brake 0\n"), std::string::npos) << out;
  EXPECT_NE(out.find("wheels on ground 4\n"), std::string::npos) << out;
  EXPECT_NE(out.find("speed "), std::string::npos) << out;
  EXPECT_EQ(con.run("drive 0 0 1"), "drive held 0 0 1\nok\n");
  seconds(3);
  EXPECT_NEAR(v.speedKmh(), 0.0f, 0.3f);
  EXPECT_EQ(con.run("drive 0 0 0"), "drive released\nok\n");
  EXPECT_FALSE(VehicleInput::holding());
  rt.input().setKey(eng::Key::W, true);  // live input again once released
  seconds(2);
  EXPECT_GT(v.speedKmh(), 5.0f);
  rt.input().setKey(eng::Key::W, false);
  for (const char* bad : {"drive 2 0 0", "drive 1 0", "drive x 0 0", "drive 0 0 -1", "drive nan 0 0", "vehicle Nowhere",
                          "vehicle Ground", "gear sideways"})
    EXPECT_EQ(con.run(bad).rfind("error: "), con.run(bad).find("error: ")) << bad;
  for (const char* bad : {"drive 2 0 0", "drive 1 0", "drive x 0 0", "drive 0 0 -1", "drive nan 0 0", "vehicle Nowhere",
                          "vehicle Ground", "gear sideways"})
    EXPECT_NE(con.run(bad).find("error: "), std::string::npos) << bad;
  EXPECT_FALSE(VehicleInput::holding());  // bad commands changed nothing
}

TEST_F(VehicleTest, DrivingCameraStartsBehindItsTargetWhenShownAndFollows) {
  rig::ground(rt);
  auto& v = rig::tractor(rt, Vec3(10, 0.75f, 0), 90);  // heading +X
  v.playerControlled = false;
  eng::Object& camObj = rt.createObject("DrivingCam");
  camObj.setActive(false);
  camObj.setPosition(Vec3(-100, 50, -100));
  auto& cam = camObj.addComponent<DrivingCamera>();
  seconds(0.5);
  // Game code shows the camera, then gives it the target in the same frame.
  camObj.setActive(true);
  cam.target = &v;
  frames(1);
  Vec3 t = v.object().position();
  EXPECT_NEAR(camObj.position().x, t.x - cam.distance, 0.05f);
  EXPECT_NEAR(camObj.position().y, t.y + cam.height, 0.05f);
  EXPECT_GT(glm::dot(camObj.forward(), Vec3(1, 0, 0)), 0.9f);
  v.throttle = 1;
  seconds(6);
  t = v.object().position();
  float behind = t.x - camObj.position().x;
  EXPECT_GT(behind, cam.distance - 0.5f);
  EXPECT_LT(behind, cam.distance + 4.0f);  // trails a little at speed, smoothly
  EXPECT_NEAR(camObj.position().z, t.z, 0.2f);
  // The player's camera distance scales the distance and the height.
  DrivingCamera::setZoom(1.5f);
  cam.snap();
  t = v.object().position();
  EXPECT_NEAR(glm::length(Vec3(t.x - camObj.position().x, 0, t.z - camObj.position().z)), cam.distance * 1.5f, 0.3f);
  EXPECT_NEAR(camObj.position().y - t.y, cam.height * 1.5f, 0.3f);
  DrivingCamera::setZoom(1.0f);
}

TEST_F(VehicleTest, DrivingCameraLooksBackOverTheVehicleWhileItBacksUp) {
  rig::ground(rt);
  auto& v = rig::tractor(rt, Vec3(10, 0.75f, 0), 90);  // heading +X
  v.playerControlled = false;
  eng::Object& camObj = rt.createObject("DrivingCam");
  auto& cam = camObj.addComponent<DrivingCamera>();
  cam.target = &v;
  seconds(0.5);
  ASSERT_LT(camObj.position().x, v.object().position().x);  // behind, as usual
  // Backing up: the camera swings round in front of the tractor and looks
  // back over it, the way the tractor is going.
  v.gear = -1;
  v.throttle = 1;
  seconds(3);
  ASSERT_LT(v.forwardSpeed(), -0.4f);
  Vec3 t = v.object().position();
  EXPECT_GT(camObj.position().x, t.x + cam.distance * 0.6f);
  EXPECT_GT(glm::dot(camObj.forward(), Vec3(-1, 0, 0)), 0.8f);
  EXPECT_GT(camObj.position().y, t.y + cam.height * 0.8f);  // over the cab on its way round
  // Stopping does not swing it back; driving forward does.
  v.throttle = 0;
  v.brake = 1;
  seconds(1.5);
  EXPECT_GT(camObj.position().x, v.object().position().x);
  v.brake = 0;
  v.gear = 1;
  v.throttle = 1;
  seconds(3);
  t = v.object().position();
  EXPECT_LT(camObj.position().x, t.x - cam.distance * 0.6f);
  EXPECT_GT(glm::dot(camObj.forward(), Vec3(1, 0, 0)), 0.8f);
  // A camera told not to look back stays behind while backing up.
  cam.lookBack = false;
  v.gear = -1;
  seconds(3);
  EXPECT_LT(camObj.position().x, v.object().position().x);
}

TEST_F(VehicleTest, MobileControlsSchemeShowsOneGroupAndButtonsDrive) {
  rig::ground(rt);
  auto& v = rig::tractor(rt);
  eng::Object& canvas = rt.createObject("DrivingCanvas");
  eng::Object& buttons = rt.createObject("Buttons", &canvas);
  eng::Object& wheel = rt.createObject("Wheel", &canvas);
  canvas.setActive(false);
  auto& mc = canvas.addComponent<MobileControls>();
  mc.buttonsGroup = &buttons;
  mc.wheelGroup = &wheel;
  canvas.setActive(true);
  EXPECT_EQ(MobileControls::scheme(), MobileControls::kTouchButtons);
  EXPECT_TRUE(buttons.activeSelf());
  EXPECT_FALSE(wheel.activeSelf());
  EXPECT_TRUE(MobileControls::setScheme(MobileControls::kSteeringWheel));
  EXPECT_FALSE(buttons.activeSelf());
  EXPECT_TRUE(wheel.activeSelf());
  EXPECT_FALSE(MobileControls::setScheme(7));  // refused, nothing changes
  EXPECT_EQ(MobileControls::scheme(), MobileControls::kSteeringWheel);
  EXPECT_TRUE(wheel.activeSelf());

  // Pedal and wheel by operation name, as UI bindings call them.
  seconds(0.5);
  rt.callOperation(mc, "ThrottleDown", eng::ArgKind::None, 0, "");
  rt.callOperation(mc, "WheelAngle", eng::ArgKind::Int, 135, "");
  seconds(2);
  EXPECT_GT(v.speedKmh(), 5.0f);
  EXPECT_NEAR(v.steerAngle(), v.maxSteerAngle * (1 - (1 - v.highSpeedSteer) * v.speedKmh() / v.maxSpeed), 2.0f);
  EXPECT_LT(v.object().position().x, -0.2f);  // turning right
  // A switch of scheme takes the wheel (or the steering buttons) away, but a
  // pedal held down stays held: the pedals are on screen in both schemes.
  const float speed = v.speedKmh();
  for (int scheme : {MobileControls::kTouchButtons, MobileControls::kSteeringWheel, MobileControls::kTouchButtons}) {
    if (scheme == MobileControls::kSteeringWheel) rt.callOperation(mc, "SteerLeftDown", eng::ArgKind::None, 0, "");
    EXPECT_TRUE(MobileControls::setScheme(scheme));
    kit::DriveCommand d = VehicleInput::sample(rt.input());
    EXPECT_EQ(d.throttle, 1.0f) << "scheme " << scheme;
    EXPECT_EQ(d.steer, 0.0f) << "scheme " << scheme;
  }
  seconds(1);
  EXPECT_GT(v.speedKmh(), speed);
  rt.callOperation(mc, "ThrottleUp", eng::ArgKind::None, 0, "");
  rt.callOperation(mc, "BrakeDown", eng::ArgKind::None, 0, "");
  seconds(2);
  EXPECT_NEAR(v.speedKmh(), 0.0f, 0.3f);
  // Hiding the controls lets go of everything they held.
  canvas.setActive(false);
  EXPECT_FALSE(VehicleInput::button(VehicleInput::Button::Brake));
  EXPECT_EQ(VehicleInput::sample(rt.input()).steer, 0.0f);
  // The scheme outlives the controls (it is global for the run).
  MobileControls::setScheme(MobileControls::kTouchButtons);
  canvas.setActive(true);
  EXPECT_TRUE(buttons.activeSelf());
  EXPECT_FALSE(wheel.activeSelf());
}

// The player's steering sensitivity scales how far and how fast the wheels
// of a player-driven vehicle turn (never past the full lock); a vehicle
// driven by game code steers as tuned.
TEST_F(VehicleTest, SteeringSensitivityScalesTheLockAndTheSteeringSpeed) {
  rig::ground(rt);
  auto& v = rig::tractor(rt);
  seconds(0.5);
  struct Case {
    float sensitivity;
    bool player;
    float after100ms, settled;  // degrees
  };
  const float lock = v.maxSteerAngle, rate = v.steerSpeed * 0.1f;
  const Case cases[] = {{1.0f, true, rate, lock},
                        {0.5f, true, rate * 0.5f, lock * 0.5f},
                        {1.5f, true, rate * 1.5f, lock},
                        {0.5f, false, rate, lock}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "sensitivity " << c.sensitivity << (c.player ? "" : ", game code steers"));
    VehicleInput::setSteerSensitivity(c.sensitivity);
    v.playerControlled = c.player;
    VehicleInput::hold({0, 0, 0});
    v.steer = 0;
    seconds(1);
    ASSERT_NEAR(v.steerAngle(), 0.0f, 0.01f);
    VehicleInput::hold({0, 1, 0});
    v.steer = 1;
    seconds(0.1);
    EXPECT_NEAR(v.steerAngle(), std::min(c.after100ms, c.settled), 0.6f);
    seconds(1);
    EXPECT_NEAR(v.steerAngle(), c.settled, 0.01f);
  }
  VehicleInput::setSteerSensitivity(7.0f);  // held to the range
  EXPECT_EQ(VehicleInput::steerSensitivity(), VehicleInput::kMaxSteer);
}

TEST_F(VehicleTest, WheelVisualsFollowTheWheels) {
  rig::ground(rt);
  auto& v = rig::tractor(rt);
  v.playerControlled = false;
  seconds(1);
  eng::Object* fl = v.object().findChild("WheelFL");
  eng::Object* rl = v.object().findChild("WheelRL");
  EXPECT_NEAR(fl->position().y, v.frontWheelRadius, 0.02f);  // resting on the ground
  EXPECT_NEAR(rl->position().y, v.rearWheelRadius, 0.02f);
  v.steer = 1;
  v.throttle = 0.3f;
  seconds(0.5);
  // Steered right: the front wheel's forward axis swings towards -X.
  EXPECT_LT(glm::dot(fl->forward(), v.object().right() * -1.0f), -0.3f);
  Vec3 upBefore = rl->up();
  frames(5);
  EXPECT_LT(glm::dot(rl->up(), upBefore), 0.9999f);  // rolling
}

}  // namespace
}  // namespace kit
