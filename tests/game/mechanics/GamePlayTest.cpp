// The level content in the real GamePlay scene: every level loads cleanly
// with its own objects, a field is worked to success by the tractor's
// implement, and a trolley is hitched and followed by its load.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/physics/Rigidbody.h"
#include "game/mechanics/FieldAreaProgress.h"
#include "game/mechanics/Manager.h"
#include "game/mechanics/Parking.h"
#include "game/mechanics/PatchTrigger.h"
#include "kits/vehicle/VehicleController.h"
#include "tests/game/support/PlayScript.h"

namespace furrow::test {
namespace {

eng::Object& find(eng::Runtime& rt, const std::string& path) {
  eng::Object* o = eng::resolveObjectPath(rt, path);
  if (!o) throw std::runtime_error("no object " + path);
  return *o;
}

// A fault logged by one of the level objects ("Class.operation: what").
bool faulted(PlayScript& p) {
  static const char* kClasses[] = {"Manager.", "PatchTrigger.", "FieldAreaProgress.", "BtnsController.", "TrailerAttachScr.",
                                   "DirectionArrow.", "Parking.", "LevelFail.", "destroy_me.", "Traffic.", "GearSlider.",
                                   "GearIndicator.", "HANDBREAK.", "ChangeControls.", "LevelMount.", "TrolleyCoupling.", "UIScript."};
  for (auto& l : p.rt().log().all())
    if (std::any_of(std::begin(kClasses), std::end(kClasses), [&](const char* c) { return l.rfind(c, 0) == 0; })) {
      ADD_FAILURE() << l;
      return true;
    }
  return false;
}

TEST(LevelContent, EveryLevelHasItsOwnObjectsAndLoadsWithoutFaults) {
  int lastFieldSize[2] = {0, 0};
  for (int level = 0; level < 25; ++level) {
    PlayScript p;
    p.loadGamePlay(level, level % 4);
    p.frames(2);
    EXPECT_FALSE(faulted(p)) << "level " << level;
    char name[16];
    std::snprintf(name, sizeof name, "Level%02d", level);
    eng::Object& root = find(p.rt(), std::string("LevelsParent/") + name);
    ASSERT_TRUE(root.activeInHierarchy()) << level;
    const int env = level >= 15 ? 1 : 0;
    if (level % 5 == 4) {
      auto* zone = find(p.rt(), std::string("LevelsParent/") + name + "/ParkingZone").getComponent<Parking>();
      ASSERT_NE(zone, nullptr) << level;
      EXPECT_GT(zone->parkTime, 0) << level;
      // The hitch volume rides on the selected tractor, the hitch point on the standing trolley.
      EXPECT_TRUE(find(p.rt(), "Tractors/Tractor" + std::to_string(level % 4) + "/HitchVolume" + std::to_string(level % 4)).activeInHierarchy());
      EXPECT_EQ(p.rt().findWithTag("AttachTrigger")->parent()->tag, "static_trolly");
    } else {
      Manager* m = Manager::instance.raw();
      ASSERT_NE(m, nullptr) << level;
      int n = static_cast<int>(m->totalPatches);
      EXPECT_GE(n, lastFieldSize[env]) << "fields grow through an environment, level " << level;
      lastFieldSize[env] = n;
      std::string crop(FieldAreaProgress::cropAreaOf(level));
      EXPECT_NE(find(p.rt(), std::string("LevelsParent/") + name + "/" + crop).getComponent<FieldAreaProgress>(), nullptr) << level;
      // The selected tractor carries its implement.
      bool carried = false;
      for (auto& c : find(p.rt(), "Tractors/Tractor" + std::to_string(level % 4)).children())
        carried |= PatchTrigger::isImplementTag(c->tag);
      EXPECT_TRUE(carried) << level;
    }
    if (level == 0 || level == 15) {
      EXPECT_NEAR(lastFieldSize[env], 50, 5);
    }
    if (level == 13 || level == 23) {
      EXPECT_NEAR(lastFieldSize[env], 300, 10);
    }
  }
}

TEST(LevelContent, ThePloughWorksTheWholeFieldAndWinsTheLevel) {
  PlayScript p;
  p.loadGamePlay(0, 1);
  p.board();
  p.pressOk();
  eng::Object& tractor = find(p.rt(), "Tractors/Tractor1");
  eng::Object& plough = find(p.rt(), "Tractors/Tractor1/Plougher1");
  Manager& field = *Manager::instance.raw();
  p.click("LevelsParent/Level00/LevelHUD/BtnDown");
  EXPECT_TRUE(find(p.rt(), "Tractors/Tractor1/Plougher1/Effect0").activeInHierarchy()) << "lowering starts the dust";
  // Drive the implement over every patch in turn (the tractor held on the handbrake between moves).
  tractor.getComponent<eng::Rigidbody>()->setKinematic(true);
  for (auto& patch : field.patches) {
    eng::Vec3 offset = tractor.position() - plough.position();
    tractor.setPosition(patch->position() + eng::Vec3(offset.x, 0, offset.z) + eng::Vec3(0, 0.0f, 0));
    p.frames(2);
    if (field.areaCompleted) break;
  }
  EXPECT_TRUE(field.areaCompleted);
  EXPECT_GE(field.patchesDone, 0.99f * field.totalPatches);
  p.seconds(1.1);
  EXPECT_TRUE(p.active("GameCanvas/SuccessPanel"));
}

TEST(LevelContent, HitchedTrolleyFollowsWithItsLoad) {
  PlayScript p;
  p.loadGamePlay(4, 0);
  p.board();
  p.pressOk();
  eng::Object& tractor = find(p.rt(), "Tractors/Tractor0");
  eng::Object& hitch = find(p.rt(), "Tractors/Tractor0/HitchVolume0");
  eng::Object& point = *p.rt().findWithTag("AttachTrigger");
  eng::Vec3 offset = tractor.position() - hitch.position();
  tractor.setPosition(point.position() + eng::Vec3(offset.x, 0.05f, offset.z));
  p.frames(3);
  EXPECT_FALSE(p.rt().findWithTag("static_trolly")) << "the standing trolley goes away at hitching";
  eng::Object& body = tractor.child(5);
  EXPECT_TRUE(body.activeInHierarchy());
  p.seconds(1.5);
  EXPECT_TRUE(find(p.rt(), "LevelsParent/Level04/LooseLoad").activeInHierarchy());
  EXPECT_FALSE(faulted(p));
  // Pulled forward, the trolley body comes along.
  eng::Vec3 start = body.position();
  for (int i = 0; i < 90; ++i) {
    tractor.getComponent<eng::Rigidbody>()->setVelocity(tractor.forward() * 3.0f);
    p.frames(1);
  }
  EXPECT_GT(glm::length(body.position() - start), 3.0f);
  EXPECT_LT(glm::length(body.position() - tractor.position()), 7.0f);
}

// Every tractor on its own (no trolley hitched) counts as parked, and still
// ends the level when it hits a fatal obstacle: its solid collider sits on
// its "tractor"-tagged body, the "Player" tag on the rigid body's object.
TEST(LevelContent, EveryTractorAloneParksAndObstaclesStillEndTheLevel) {
  for (int v = 0; v < 4; ++v) {
    PlayScript p;
    p.loadGamePlay(4, v);
    p.board();
    p.pressOk();
    const std::string path = "Tractors/Tractor" + std::to_string(v);
    eng::Object& zoneObject = find(p.rt(), "LevelsParent/Level04/ParkingZone");
    Parking& zone = *zoneObject.getComponent<Parking>();
    eng::Vec3 at = zoneObject.position();
    p.run("move " + path + " " + std::to_string(at.x) + " 0.1 " + std::to_string(at.z));
    p.frames(5);
    EXPECT_TRUE(zone.parkFlag) << "tractor " << v;
    EXPECT_TRUE(p.active("LevelsParent/Level04/LevelHUD/ParkPanel")) << "tractor " << v;
    EXPECT_FALSE(p.active("GameCanvas/FailedPanel"));
    eng::Vec3 rock = find(p.rt(), "LevelsParent/Level04/Obstacles/Obstacle0").position();
    p.run("move " + path + " " + std::to_string(rock.x) + " 0.3 " + std::to_string(rock.z));
    p.seconds(1.0);
    EXPECT_TRUE(p.active("GameCanvas/FailedPanel")) << "tractor " << v;
    EXPECT_FALSE(faulted(p));
  }
}

// Hitched behind each tractor and driven at full throttle (the tractors'
// top speeds, 22-30 km/h) straight, then through a right and a hard left
// turn: the trolley rolls on its own two wheels, the shown load (child 6)
// keeps its place on the trolley body (child 5), and the loose load stays
// in the trolley: no load contact with the ground, no failure.
TEST(LevelContent, TheTrolleyRollsWithItsLoadAboardAtFullSpeed) {
  for (int v = 0; v < 4; ++v) {
    PlayScript p;
    p.loadGamePlay(4, v);
    p.board();
    p.pressOk();
    eng::Object& tractor = find(p.rt(), "Tractors/Tractor" + std::to_string(v));
    eng::Object& hitch = find(p.rt(), "Tractors/Tractor" + std::to_string(v) + "/HitchVolume" + std::to_string(v));
    eng::Object& trolley = *p.rt().findWithTag("static_trolly");
    eng::Object& point = *p.rt().findWithTag("AttachTrigger");
    // Backed onto the standing trolley, in line with it.
    tractor.setRotation(trolley.rotation());
    eng::Vec3 offset = tractor.position() - hitch.position();
    tractor.setPosition(point.position() + eng::Vec3(offset.x, 0.1f, offset.z));
    p.seconds(2.0);
    eng::Object& body = tractor.child(5);
    eng::Object& shown = tractor.child(6);
    ASSERT_TRUE(body.activeInHierarchy() && shown.activeInHierarchy()) << "tractor " << v;
    auto* rolling = body.getComponent<kit::VehicleController>();
    ASSERT_NE(rolling, nullptr) << "the trolley has wheels, tractor " << v;
    auto& wheels = *rolling;
    eng::Object& loose = find(p.rt(), "LevelsParent/Level04/LooseLoad");
    ASSERT_TRUE(loose.activeInHierarchy());
    auto checkAboard = [&](const char* when) {
      SCOPED_TRACE(std::string(when) + ", tractor " + std::to_string(v));
      EXPECT_EQ(wheels.wheelsOnGround(), 2);
      EXPECT_LT(glm::length(shown.position() - body.position()), 1e-3f);
      EXPECT_GT(glm::dot(shown.forward(), body.forward()), 0.9999f);
      for (auto& item : loose.children()) {
        eng::Vec3 at = body.inverseTransformPoint(item->position());
        EXPECT_LT(std::abs(at.x), 1.0f) << item->name;
        EXPECT_LT(std::abs(at.z), 1.7f) << item->name;
        EXPECT_GT(at.y, 0.75f) << item->name;
      }
    };
    checkAboard("hitched");
    p.run("drive 1 0 0");
    p.seconds(4.0);
    EXPECT_GT(wheels.speedKmh(), 20.0f) << "the trolley rolls along, tractor " << v;
    checkAboard("straight");
    p.run("drive 1 0.6 0");
    p.seconds(4.0);
    checkAboard("right turn");
    p.run("drive 1 -1 0");
    p.seconds(3.0);
    checkAboard("hard left turn");
    p.run("drive 0 0 1");
    p.seconds(2.0);
    checkAboard("stopped");
    EXPECT_EQ(std::count(p.rt().log().all().begin(), p.rt().log().all().end(), std::string("Item")), 0) << "tractor " << v;
    EXPECT_FALSE(p.active("GameCanvas/FailedPanel")) << "tractor " << v;
    EXPECT_FALSE(faulted(p));
  }
}

}  // namespace
}  // namespace furrow::test
