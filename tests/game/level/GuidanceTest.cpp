// Wayfinding and the farmer's camera in the real levels: the task and the
// distance to its target at each step of a farming and a haulage level,
// the pillar at the target, the speedometer, and the farmer's camera kept
// outside the tractor wherever he walks up to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <utility>

#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "game/mechanics/TaskGuide.h"
#include "game/mechanics/Manager.h"
#include "tests/game/support/PlayScript.h"
#include "kits/character/FollowCamera.h"
#include "kits/minimap/Minimap.h"
#include "kits/vehicle/DrivingCamera.h"
#include "tests/support/SceneHelpers.h"

namespace furrow::test {
namespace {

const std::string kTask = "GameCanvas/Guide/TaskPanel/Task";
const std::string kDistance = "GameCanvas/Guide/TaskPanel/Distance/Text";

std::string at(eng::Vec3 v) { return std::to_string(v.x) + " " + std::to_string(v.y) + " " + std::to_string(v.z); }

// The shown distance in metres, or -1 when none is shown.
int shownMetres(PlayScript& p) {
  std::string d = p.text(kDistance);
  return d.empty() ? -1 : std::stoi(d);
}

float flatDistance(eng::Vec3 a, eng::Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The ground arrow's visible part: shown, and how well it points from the
// tractor's arrow at a world point (1: straight at it).
struct GroundArrowView {
  eng::Object& shaft;
  eng::Object& arrow;
  bool shown() const { return shaft.activeInHierarchy() && shaft.getComponent<eng::MeshRenderer>()->enabled(); }
  float towards(eng::Vec3 p) const {
    eng::Vec3 f = shaft.forward(), d = p - arrow.position();
    return glm::dot(glm::normalize(eng::Vec2(f.x, f.z)), glm::normalize(eng::Vec2(d.x, d.z)));
  }
};

TEST(Guidance, FarmingLevelTellsTheTaskAndTheDistanceAtEachStep) {
  PlayScript p;
  p.loadGamePlay(0, 0);
  p.frames(2);
  eng::Object& farmer = objectAt(p.rt(), "Farmer");
  eng::Object& door = objectAt(p.rt(), "Tractors/Tractor0/DoorTrigger");
  eng::Object& other = objectAt(p.rt(), "Tractors/Tractor0/DoorTrigger/OtherSide");
  // On foot: to the nearer door, in whole metres.
  EXPECT_EQ(p.text(kTask), "Walk to the tractor");
  float want = std::min(flatDistance(farmer.position(), door.position()), flatDistance(farmer.position(), other.position()));
  EXPECT_NEAR(shownMetres(p), want, 0.6f);
  p.run("move Farmer " + at(door.position() + eng::Vec3(-15, 0, 0)));
  p.frames(2);
  EXPECT_NEAR(shownMetres(p), 15, 1);
  EXPECT_TRUE(p.active("TargetMarker")) << "the pillar shows the way from afar";
  // At the door the prompt replaces the walk.
  p.run("move Farmer " + at(door.position()));
  p.frames(3);
  EXPECT_EQ(p.text(kTask), "GET IN (E)");
  // The control named as it is on the device in use.
  for (auto [device, text] : {std::pair{"touch", "Tap GET IN"}, std::pair{"gamepad", "GET IN (X button)"}}) {
    p.run(std::string("device ") + device);
    p.frames(1);
    EXPECT_EQ(p.text(kTask), text);
  }
  EXPECT_EQ(p.text("GameCanvas/DoorButton"), "GET IN") << "the touch text names the door button";
  p.run("device keyboard");
  p.frames(1);
  EXPECT_EQ(shownMetres(p), -1);
  EXPECT_FALSE(p.active("GameCanvas/Guide/TaskPanel/Distance"));
  // Driving: to the field's edge, then lower the plough, then the work.
  p.click("GameCanvas/DoorButton");
  for (int i = 0; i < 120 && !p.active("GameCanvas/ObjectivePanel"); ++i) p.frames(1);
  EXPECT_FALSE(p.active("GameCanvas/Guide/TaskPanel")) << "the objective card covers the play";
  p.pressOk();
  p.frames(2);
  EXPECT_EQ(p.text(kTask), "Drive to the field");
  EXPECT_TRUE(p.active("GameCanvas/Guide/TaskPanel/Distance"));
  // The ground arrow leads to the field, not to the trolley parked nearby.
  auto& guide = *objectAt(p.rt(), "GameCanvas/Guide").getComponent<TaskGuide>();
  GroundArrowView arrow{objectAt(p.rt(), "Tractors/Tractor0/Arrow/Shaft"), objectAt(p.rt(), "Tractors/Tractor0/Arrow")};
  // Halfway between the trolley and the field, they lie opposite ways.
  const eng::Vec3 trolley = p.rt().findWithTag("static_trolly")->position();
  p.run("move Tractors/Tractor0 " + at((trolley + guide.target()) * 0.5f + eng::Vec3(0, 0.3f, 0)));
  p.frames(2);
  ASSERT_TRUE(arrow.shown());
  EXPECT_GT(arrow.towards(guide.target()), 0.99f);
  EXPECT_LT(arrow.towards(trolley), 0.0f) << "not at the trolley";
  int toField = shownMetres(p);
  EXPECT_GT(toField, 4);
  EXPECT_EQ(p.text("GameCanvas/Guide/Speedometer/Speed"), "0 km/h");
  EXPECT_EQ(p.text("GameCanvas/Guide/Speedometer/Gear/Text"), "D");
  // Backing up with the back key reads R, and D again once it is let go.
  p.run("key s down");
  p.frames(30);
  EXPECT_EQ(p.text("GameCanvas/Guide/Speedometer/Gear/Text"), "R");
  p.run("key s up");
  p.frames(2);
  EXPECT_EQ(p.text("GameCanvas/Guide/Speedometer/Gear/Text"), "D");
  EXPECT_TRUE(p.active("FieldOutline/Edge0")) << "the field's outline is on the ground";
  Manager& field = *Manager::instance.raw();
  eng::Vec3 centre(0, 0, 0);
  float nearSide = 1e9f;
  for (auto& patch : field.patches) {
    centre += patch->position();
    nearSide = std::min(nearSide, patch->position().z - patch->localScale().z / 2);
  }
  centre /= static_cast<float>(field.patches.size());
  // At the field's edge, facing away from it (the plough behind, off the field).
  p.run("turn Tractors/Tractor0 0 0 0");
  p.run("move Tractors/Tractor0 " + at(eng::Vec3(centre.x, 0.3f, nearSide - 3.0f)));
  p.frames(3);
  EXPECT_EQ(p.text(kTask), "Lower the plough (Q)");
  p.run("device touch");
  p.frames(1);
  EXPECT_EQ(p.text(kTask), "Lower the plough (tap " + p.text("LevelsParent/Level00/LevelHUD/BtnDown") + ")");
  EXPECT_EQ(p.text("LevelsParent/Level00/LevelHUD/BtnDown"), "LOWER");
  p.run("device gamepad");
  p.frames(1);
  EXPECT_EQ(p.text(kTask), "Lower the plough (Y button)");
  p.run("device keyboard");
  EXPECT_FALSE(p.active("TargetMarker")) << "at the field the pillar goes";
  EXPECT_FALSE(p.active("GameCanvas/Guide/TaskPanel/Distance")) << "no distance, no empty pill";
  EXPECT_FALSE(arrow.shown()) << "on the field there is no way to point";
  // Driven onto the field with the plough still raised, the patches it
  // passes are worked all the same, and the task moves on to the work.
  p.run("move Tractors/Tractor0 " + at(centre + eng::Vec3(0, 0.3f, 0)));
  p.frames(3);
  ASSERT_GT(field.patchesDone, 0);
  EXPECT_EQ(p.text(kTask).rfind("Work the field: ", 0), 0u) << p.text(kTask);
  p.run("call @BtnsController BtnsController MachineUpDown");
  p.frames(2);
  EXPECT_EQ(p.text(kTask).rfind("Work the field: ", 0), 0u) << p.text(kTask);
  EXPECT_EQ(shownMetres(p), -1);
}

// The legend names only what the map marks: the trolley standing in a
// field level is no target and no field level has a destination, so their
// rows are left out; the on-foot row goes once the farmer is aboard, when
// the arrow's row says the player drives the tractor. The rows close up.
TEST(Guidance, TheMinimapLegendNamesOnlyWhatTheMapMarks) {
  for (int level : {0, 4}) {
    SCOPED_TRACE("level " + std::to_string(level));
    PlayScript p;
    p.loadGamePlay(level, 0);
    p.frames(3);
    const bool haul = level == 4;
    auto& map = *objectAt(p.rt(), "MinimapCanvas/Minimap").getComponent<kit::Minimap>();
    EXPECT_EQ(map.trolley() != nullptr, haul);
    ASSERT_TRUE(map.trolleyMarker());
    EXPECT_EQ(map.trolleyMarker()->activeInHierarchy(), haul);
    const std::string legend = "MinimapCanvas/MinimapLegend/";
    auto top = [&](const std::string& row) {
      std::istringstream r(p.run("rect " + legend + row));
      float x = 0, y = 0;
      r >> x >> y;
      return y;
    };
    auto height = [&] {
      std::istringstream r(p.run("rect MinimapCanvas/MinimapLegend"));
      float x = 0, y = 0, w = 0, h = 0;
      r >> x >> y >> w >> h;
      return h;
    };
    EXPECT_EQ(p.active(legend + "Trolley"), haul);
    EXPECT_EQ(p.active(legend + "Target"), haul);
    EXPECT_TRUE(p.active(legend + "OnFoot"));
    EXPECT_EQ(p.text(legend + "Tractor/Label"), "Tractor");
    EXPECT_NEAR(top("OnFoot") - top("Field"), haul ? 66 : 22, 0.5f) << "no gap where a row was left out";
    const float onFoot = height();
    p.board();
    p.pressOk();
    p.frames(40);  // the map looks its targets up twice a second
    EXPECT_FALSE(p.active(legend + "OnFoot"));
    EXPECT_EQ(p.text(legend + "Tractor/Label"), "You, in the tractor");
    EXPECT_EQ(p.active(legend + "Trolley"), haul);
    EXPECT_NEAR(onFoot - height(), 22, 0.5f) << "the legend fits the rows left";
  }
}

// With only a few patches left, the nearest of them is the target: its
// distance shows and the pillar stands on it from afar.
TEST(Guidance, TheLastPatchesLeftAreShownOneByOne) {
  PlayScript p;
  p.loadGamePlay(0, 0);
  p.board();
  p.pressOk();
  eng::Object& tractor = objectAt(p.rt(), "Tractors/Tractor0");
  eng::Object& plough = objectAt(p.rt(), "Tractors/Tractor0/Plougher0");
  Manager& field = *Manager::instance.raw();
  tractor.getComponent<eng::Rigidbody>()->setKinematic(true);
  // Work the field down to its last one or two patches, the plough set on each in turn.
  auto unworked = [](eng::Object& patch) { return patch.getComponent<eng::BoxCollider>()->enabled(); };
  for (size_t i = 0; i < field.patches.size() && field.totalPatches - field.patchesDone > 2; ++i) {
    eng::Vec3 offset = tractor.position() - plough.position();
    tractor.setPosition(field.patches[i]->position() + eng::Vec3(offset.x, 0, offset.z));
    p.frames(2);
  }
  ASSERT_LE(field.totalPatches - field.patchesDone, 2);
  ASSERT_GE(field.totalPatches - field.patchesDone, 1);
  // Beside the field's first patch: the nearest patch left is the target.
  tractor.setPosition(field.patches.front()->position() + eng::Vec3(0, 0.3f, -2.0f));
  p.frames(3);
  EXPECT_EQ(p.text(kTask).rfind("Work the field: 9", 0), 0u) << p.text(kTask);
  auto& guide = *objectAt(p.rt(), "GameCanvas/Guide").getComponent<TaskGuide>();
  EXPECT_TRUE(p.active("GameCanvas/Guide/TaskPanel/Distance"));
  EXPECT_NEAR(shownMetres(p), guide.distance(), 0.6f);
  float nearest = 1e9f;
  for (auto& patch : field.patches)
    if (unworked(*patch)) nearest = std::min(nearest, flatDistance(patch->position(), tractor.position()));
  EXPECT_NEAR(guide.distance(), nearest, 0.01f);
  // The ground arrow leads to it.
  GroundArrowView arrow{objectAt(p.rt(), "Tractors/Tractor0/Arrow/Shaft"), objectAt(p.rt(), "Tractors/Tractor0/Arrow")};
  EXPECT_TRUE(arrow.shown());
  EXPECT_GT(arrow.towards(guide.target()), 0.99f);
  // Off the field after a turn beyond its edge: still to the nearest patch
  // left, not to the nearest edge.
  tractor.setPosition(field.patches.back()->position() + eng::Vec3(0, 0.3f, 12.0f));
  p.frames(3);
  EXPECT_EQ(p.text(kTask), "Drive to the field");
  nearest = 1e9f;
  for (auto& patch : field.patches)
    if (unworked(*patch)) nearest = std::min(nearest, flatDistance(patch->position(), tractor.position()));
  EXPECT_NEAR(guide.distance(), nearest, 0.01f);
  EXPECT_GT(arrow.towards(guide.target()), 0.99f);
}

TEST(Guidance, HaulageLevelTellsTheTaskAndTheDistanceAtEachStep) {
  PlayScript p;
  p.loadGamePlay(4, 0);
  p.frames(2);
  EXPECT_EQ(p.text(kTask), "Walk to the tractor");
  // The way to the destination shows only once the load is on: before, the
  // farmer's way to the tractor and then the trolley's are the one arrow.
  eng::Object& destinationArrow = objectAt(p.rt(), "Tractors/Tractor0/DestinationArrow");
  GroundArrowView toDestination{destinationArrow.child(0), destinationArrow};
  EXPECT_FALSE(toDestination.shown());
  p.board();
  p.pressOk();
  p.frames(2);
  eng::Object& tractor = objectAt(p.rt(), "Tractors/Tractor0");
  eng::Object& point = *p.rt().findWithTag("AttachTrigger");
  EXPECT_EQ(p.text(kTask), "Back up to the trolley");
  EXPECT_FALSE(toDestination.shown());
  EXPECT_NEAR(shownMetres(p), flatDistance(tractor.child(4).position(), point.position()), 0.6f);
  // Hitched: to the parking zone.
  eng::Object& volume = objectAt(p.rt(), "Tractors/Tractor0/HitchVolume0");
  tractor.setRotation(p.rt().findWithTag("static_trolly")->rotation());
  eng::Vec3 offset = tractor.position() - volume.position();
  tractor.setPosition(point.position() + eng::Vec3(offset.x, 0.1f, offset.z));
  p.seconds(1.0);
  eng::Object& zone = objectAt(p.rt(), "LevelsParent/Level04/ParkingZone");
  EXPECT_EQ(p.text(kTask), "Take the load to the parking zone");
  EXPECT_NEAR(shownMetres(p), flatDistance(tractor.position(), zone.position()), 1.0f);
  EXPECT_TRUE(toDestination.shown());
  EXPECT_GT(toDestination.towards(zone.position()), 0.95f);
  EXPECT_TRUE(p.active("TargetMarker"));
  EXPECT_NEAR(flatDistance(objectAt(p.rt(), "TargetMarker").position(), zone.position()), 0, 0.01f);
  p.run("move Tractors/Tractor0 " + at(zone.position() + eng::Vec3(0, -1.2f, 0)));
  p.frames(5);
  EXPECT_EQ(p.text(kTask), "Stay in the zone");
  EXPECT_EQ(shownMetres(p), -1);
}

// Standing right by the tractor with his back to it (his camera, put
// behind him, would be in the tractor), at both doors, in front and
// behind, then walking off: his camera stays outside the tractor's body
// and wheels, pulled in in front of it.
// Inside the tractor's body box or its wheels, in the body's frame.
bool insideTractor(eng::Object& body, eng::Vec3 world, std::string* where = nullptr) {
  auto& box = *body.getComponent<eng::BoxCollider>();
  const eng::Vec3 lo = box.center - box.size * 0.5f, hi = box.center + box.size * 0.5f;
  eng::Vec3 in = body.inverseTransformPoint(world);
  bool inBody = in.x > lo.x && in.x < hi.x && in.y > lo.y && in.y < hi.y && in.z > lo.z && in.z < hi.z;
  bool inWheels = std::abs(in.x) < 1.2f && in.y < 1.3f && in.z > lo.z && in.z < hi.z;
  if (where) *where = std::to_string(in.x) + " " + std::to_string(in.y) + " " + std::to_string(in.z);
  return inBody || inWheels;
}

TEST(Guidance, TheFarmersCameraStaysOutsideTheTractor) {
  PlayScript p(PlayScript::emptyLevels());
  p.loadGamePlay(0, 0);
  p.frames(2);
  eng::Object& body = objectAt(p.rt(), "Tractors/Tractor0/Body");
  auto& box = *body.getComponent<eng::BoxCollider>();
  eng::Object& cam = objectAt(p.rt(), "FarmerCamera");
  eng::Object& farmer = objectAt(p.rt(), "Farmer");
  // The body's box, and the wheels: out to their outer faces (1.2 m), up to
  // the top of the rear wheels (1.3 m).
  const eng::Vec3 lo = box.center - box.size * 0.5f, hi = box.center + box.size * 0.5f;
  struct Case {
    const char* what;
    eng::Vec3 local;  // where he stands, in the body's frame (x left, z forward)
    float facing;     // his heading relative to the tractor's, degrees
  };
  const Case cases[] = {
      {"right door", {-2.2f, 0, -0.5f}, -90},
      {"left door", {2.2f, 0, -0.5f}, 90},
      {"in front", {0, 0, 3.4f}, 0},
      {"behind", {0, 0, -3.4f}, 180},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng::Vec3 start = body.transformPoint(c.local);
    p.run("move Farmer " + at(eng::Vec3(start.x, 0, start.z)));
    farmer.setEulerAngles(eng::Vec3(0, body.eulerAngles().y + c.facing, 0));
    p.run("set FarmerCamera active false");
    p.run("set FarmerCamera active true");
    auto outside = [&](int frame) {
      eng::Vec3 in = body.inverseTransformPoint(cam.position());
      bool inBody = in.x > lo.x && in.x < hi.x && in.y > lo.y && in.y < hi.y && in.z > lo.z && in.z < hi.z;
      bool inWheels = std::abs(in.x) < 1.2f && in.y < 1.3f && in.z > lo.z && in.z < hi.z;
      bool inside = inBody || inWheels;
      EXPECT_FALSE(inside) << "frame " << frame << ": camera at " << in.x << " " << in.y << " " << in.z;
      return !inside;
    };
    for (int i = 0; i < 30; ++i) {
      p.frames(1);
      if (!outside(i)) break;
    }
    p.run("key w down");
    for (int i = 30; i < 120; ++i) {
      p.frames(1);
      if (!outside(i)) break;
    }
    p.run("key w up");
  }
}

// The player turns the cameras by hand: the farmer's with X held beside the
// tractor and with a drag on the free screen while another finger holds the
// walk button; the driving camera all the way round with the zoom at its
// nearest, then it springs back behind once let go. Neither is ever inside
// the tractor.
TEST(Guidance, ThePlayerTurnsTheCamerasAndNeitherGoesIntoTheTractor) {
  PlayScript p(PlayScript::emptyLevels());
  p.loadGamePlay(0, 0);
  p.frames(2);
  eng::Object& body = objectAt(p.rt(), "Tractors/Tractor0/Body");
  eng::Object& cam = objectAt(p.rt(), "FarmerCamera");
  eng::Object& farmer = objectAt(p.rt(), "Farmer");
  auto& follow = *cam.getComponent<kit::FollowCamera>();
  kit::FollowCamera::setZoom(kit::FollowCamera::kMinZoom);
  kit::DrivingCamera::setZoom(kit::DrivingCamera::kMinZoom);
  auto headingDegrees = [](eng::Vec3 h) { return glm::degrees(std::atan2(h.x, h.z)); };
  auto turnedFrom = [&](float from) { return std::abs(std::remainder(headingDegrees(follow.heading()) - from, 360.0f)); };
  // By the right door, facing it: X turns the camera round him, past the tractor.
  eng::Vec3 start = body.transformPoint(eng::Vec3(-2.2f, 0, -0.5f));
  p.run("move Farmer " + at(eng::Vec3(start.x, 0, start.z)));
  farmer.setEulerAngles(eng::Vec3(0, body.eulerAngles().y + 90, 0));
  p.run("set FarmerCamera active false");
  p.run("set FarmerCamera active true");
  p.frames(2);
  float from = headingDegrees(follow.heading());
  p.run("key x down");
  std::string where;
  for (int i = 0; i < 240; ++i) {
    p.frames(1);
    ASSERT_FALSE(insideTractor(body, cam.position(), &where)) << "frame " << i << ": camera at " << where;
  }
  p.run("key x up");
  EXPECT_GT(turnedFrom(from), 20.0f) << "four seconds of X went more than round once";
  // Standing, it stays where the player left it.
  from = headingDegrees(follow.heading());
  p.seconds(2);
  EXPECT_LT(turnedFrom(from), 0.5f);
  // One finger on the walk button, another dragging on the free screen.
  p.run("move Farmer " + at(body.transformPoint(eng::Vec3(-12, 0, 0))));
  p.frames(2);
  EXPECT_EQ(p.run("hit 900 300").rfind("element -\n", 0), 0u) << "the drag starts on the free screen";
  from = headingDegrees(follow.heading());
  eng::Vec3 was = farmer.position();
  p.run("pointer down 160 486 1");  // the walk pad's forward button
  p.run("pointer down 900 300 2");
  for (int i = 1; i <= 10; ++i) {
    p.run("pointer move " + std::to_string(900 + 20 * i) + " 300 2");
    p.frames(1);
  }
  p.run("pointer up 1100 300 2");
  p.frames(1);
  EXPECT_NEAR(turnedFrom(from), 200 * eng::Input::kDragDegrees, 2.0f);
  EXPECT_GT(glm::length(farmer.position() - was), 0.2f) << "he walked on meanwhile";
  p.run("pointer up 160 486 1");

  // Driving: the camera all the way round the tractor, and back behind.
  p.board();
  p.pressOk();
  eng::Object& driving = objectAt(p.rt(), "DrivingCamera");
  auto& dc = *driving.getComponent<kit::DrivingCamera>();
  p.run("key z down");
  float most = 0;
  for (int i = 0; i < 300; ++i) {
    p.frames(1);
    most = std::max(most, std::abs(dc.orbitAngle()));
    ASSERT_FALSE(insideTractor(body, driving.position(), &where)) << "frame " << i << ": camera at " << where;
  }
  p.run("key z up");
  EXPECT_GT(most, 170.0f) << "round to the front";
  p.seconds(4);
  EXPECT_NEAR(dc.orbitAngle(), 0, 0.01f) << "back behind once let go";
  eng::Vec3 back = body.inverseTransformPoint(driving.position());
  EXPECT_LT(back.z, -3.0f) << "behind the tractor";
  EXPECT_LT(std::abs(back.x), 0.5f);
  kit::FollowCamera::setZoom(1);
  kit::DrivingCamera::setZoom(1);
}

}  // namespace
}  // namespace furrow::test
