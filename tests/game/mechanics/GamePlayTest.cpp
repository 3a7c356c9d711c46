// The level content in the real GamePlay scene: every level loads cleanly
// with its own objects, a field is worked to success by the tractor's
// implement, and a trolley is hitched and followed by its load.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/mechanics/FieldAreaProgress.h"
#include "game/mechanics/Manager.h"
#include "game/mechanics/Parking.h"
#include "game/level/UIScript.h"
#include "game/mechanics/PatchTrigger.h"
#include "kits/vehicle/VehicleController.h"
#include "tests/game/support/PlayScript.h"
#include "tests/support/SceneHelpers.h"

namespace furrow::test {
namespace {

// A fault logged by one of the level objects ("Class.operation: what").
bool faulted(PlayScript& p) {
  static const char* kClasses[] = {
      "Manager.",   "PatchTrigger.",   "FieldAreaProgress.", "BtnsController.",  "TrailerAttachScr.", "DirectionArrow.",
      "Parking.",   "LevelFail.",      "destroy_me.",        "Traffic.",         "GearSlider.",       "GearIndicator.",
      "HANDBREAK.", "ChangeControls.", "LevelMount.",        "TrolleyCoupling.", "UIScript.",         "TrolleyStand."};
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
    eng::Object& root = objectAt(p.rt(), std::string("LevelsParent/") + name);
    ASSERT_TRUE(root.activeInHierarchy()) << level;
    const int env = level >= 15 ? 1 : 0;
    if (level % 5 == 4) {
      auto* zone = objectAt(p.rt(), std::string("LevelsParent/") + name + "/ParkingZone").getComponent<Parking>();
      ASSERT_NE(zone, nullptr) << level;
      EXPECT_GT(zone->parkTime, 0) << level;
      // The hitch volume rides on the selected tractor, the hitch point on the standing trolley.
      EXPECT_TRUE(
          objectAt(p.rt(), "Tractors/Tractor" + std::to_string(level % 4) + "/HitchVolume" + std::to_string(level % 4))
              .activeInHierarchy());
      EXPECT_EQ(p.rt().findWithTag("AttachTrigger")->parent()->tag(), "static_trolly");
    } else {
      Manager* m = Manager::instance.raw();
      ASSERT_NE(m, nullptr) << level;
      int n = static_cast<int>(m->totalPatches);
      EXPECT_GE(n, lastFieldSize[env]) << "fields grow through an environment, level " << level;
      lastFieldSize[env] = n;
      std::string crop(FieldAreaProgress::cropAreaOf(level));
      EXPECT_NE(objectAt(p.rt(), std::string("LevelsParent/") + name + "/" + crop).getComponent<FieldAreaProgress>(),
                nullptr)
          << level;
      // The selected tractor carries its implement.
      bool carried = false;
      for (auto& c : objectAt(p.rt(), "Tractors/Tractor" + std::to_string(level % 4)).children())
        carried |= PatchTrigger::isImplementTag(c->tag());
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

// The implement buttons belong to driving: on foot they are neither drawn
// nor reached by their key, and they show once the farmer is aboard.
TEST(LevelContent, ImplementButtonsShowOnlyWhileDriving) {
  PlayScript p;
  p.loadGamePlay(0, 1);
  p.frames(2);
  const std::string hud = "LevelsParent/Level00/LevelHUD";
  EXPECT_TRUE(p.active(hud + "/BtnDown"));                        // the buttons keep their state ...
  EXPECT_EQ(p.value("get " + hud + " Canvas.enabled"), "false");  // ... but their canvas is off
  p.run("key q");
  p.frames(2);
  EXPECT_FALSE(p.active("Tractors/Tractor1/Plougher1/Effect0")) << "Q on foot must not lower the plough";
  p.board();
  p.pressOk();
  p.frames(2);
  EXPECT_EQ(p.value("get " + hud + " Canvas.enabled"), "true");
  p.run("key q");
  p.frames(2);
  EXPECT_TRUE(p.active("Tractors/Tractor1/Plougher1/Effect0")) << "Q at the wheel lowers it";
}

TEST(LevelContent, ThePloughWorksTheWholeFieldAndWinsTheLevel) {
  PlayScript p;
  p.loadGamePlay(0, 1);
  p.board();
  p.pressOk();
  eng::Object& tractor = objectAt(p.rt(), "Tractors/Tractor1");
  eng::Object& plough = objectAt(p.rt(), "Tractors/Tractor1/Plougher1");
  Manager& field = *Manager::instance.raw();
  p.click("LevelsParent/Level00/LevelHUD/BtnDown");
  EXPECT_TRUE(objectAt(p.rt(), "Tractors/Tractor1/Plougher1/Effect0").activeInHierarchy()) << "lowering starts the dust";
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

// Field work is slow: with the implement down every tractor gathers speed
// gently up to working speed and keeps to it with the throttle held; lifted,
// it drives on at road speed; lowered at road speed, it slows to working speed.
TEST(LevelContent, WithTheImplementDownEveryTractorKeepsToWorkingSpeed) {
  for (int v = 0; v < 4; ++v) {
    SCOPED_TRACE("tractor " + std::to_string(v));
    PlayScript p;
    p.loadGamePlay(0, v);
    p.board();
    p.pressOk();
    auto& engine = *objectAt(p.rt(), "Tractors/Tractor" + std::to_string(v)).getComponent<kit::VehicleController>();
    const std::string hud = "LevelsParent/Level00/LevelHUD/";
    const float work = engine.workingSpeed;
    auto fastest = [&](double seconds) {
      float most = 0;
      for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
        p.frames(1);
        most = std::max(most, engine.speedKmh());
      }
      return most;
    };
    p.click(hud + "BtnDown");
    p.run("drive 1 0 0");
    p.seconds(0.5);
    EXPECT_LT(engine.speedKmh(), 0.6f * work) << "gathers speed gently";
    EXPECT_LT(fastest(4.0), work + 0.3f);
    EXPECT_GT(engine.speedKmh(), work - 0.5f) << "and reaches working speed";
    p.click(hud + "BtnUp");
    EXPECT_GT(fastest(3.0), work + 6.0f) << "lifted, it drives at road speed";
    p.click(hud + "BtnDown");
    p.seconds(2.5);
    EXPECT_LT(engine.speedKmh(), work + 0.5f) << "lowered at speed, it slows to working speed";
    p.run("drive 0 0 1");
    p.frames(2);
  }
}

// A pass along the field need not be on a column's line: the plough is
// 5 m wide and the patches' triggers tile the field, so a straight pass up
// to a patch's width off the line between two columns works three whole
// columns (every row of them), wherever it runs.
TEST(LevelContent, APassOffTheLineStillWorksThreeWholeColumns) {
  for (float off : {0.0f, 0.6f, 1.2f, -1.0f}) {
    SCOPED_TRACE("pass " + std::to_string(off) + " m off the line");
    PlayScript p;
    p.loadGamePlay(0, 0);
    p.board();
    p.pressOk();
    eng::Object& tractor = objectAt(p.rt(), "Tractors/Tractor0");
    eng::Object& plough = objectAt(p.rt(), "Tractors/Tractor0/Plougher0");
    Manager& field = *Manager::instance.raw();
    float x0 = 1e9f, zFar = -1e9f, width = 0;
    for (auto& patch : field.patches) {
      x0 = std::min(x0, patch->position().x - patch->localScale().x * 0.5f);
      zFar = std::max(zFar, patch->position().z + patch->localScale().z * 0.5f);
      width = patch->localScale().x;
    }
    // The tractor starts heading along the field (+z), on the line between its middle columns.
    const eng::Vec3 at = tractor.position();
    p.run("move Tractors/Tractor0 " + std::to_string(at.x + off) + " " + std::to_string(at.y) + " " + std::to_string(at.z));
    p.frames(2);
    p.click("LevelsParent/Level00/LevelHUD/BtnDown");
    p.run("drive 1 0 0");
    for (int i = 0; i < 60 * 20 && plough.position().z < zFar + 1.0f; ++i) p.frames(1);
    p.run("drive 0 0 1");
    p.frames(2);
    ASSERT_GT(plough.position().z, zFar) << "the plough crossed the field";
    EXPECT_NEAR(tractor.position().x, at.x + off, 0.3f) << "the pass ran straight";
    std::map<int, int> worked, all;
    for (auto& patch : field.patches) {
      int column = static_cast<int>(std::floor((patch->position().x - x0) / width));
      all[column] += 1;
      worked[column] += patch->getComponent<eng::BoxCollider>()->enabled() ? 0 : 1;
    }
    int whole = 0, touched = 0;
    for (auto& [column, n] : worked) {
      whole += n == all[column];
      touched += n > 0;
    }
    EXPECT_GE(whole, 3);
    EXPECT_EQ(whole, touched) << "a column the pass touched is worked from end to end";
  }
}

TEST(LevelContent, HitchedTrolleyFollowsWithItsLoad) {
  PlayScript p;
  p.loadGamePlay(4, 0);
  p.board();
  p.pressOk();
  eng::Object& tractor = objectAt(p.rt(), "Tractors/Tractor0");
  eng::Object& hitch = objectAt(p.rt(), "Tractors/Tractor0/HitchVolume0");
  eng::Object& point = *p.rt().findWithTag("AttachTrigger");
  eng::Vec3 offset = tractor.position() - hitch.position();
  tractor.setPosition(point.position() + eng::Vec3(offset.x, 0.05f, offset.z));
  p.frames(3);
  EXPECT_FALSE(p.rt().findWithTag("static_trolly")) << "the standing trolley goes away at hitching";
  eng::Object& body = tractor.child(5);
  EXPECT_TRUE(body.activeInHierarchy());
  p.seconds(1.5);
  EXPECT_TRUE(objectAt(p.rt(), "LevelsParent/Level04/LooseLoad").activeInHierarchy());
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

// Backing up to the trolley by eye: from about 9 m in front of its drawbar, a
// little off to one side or turned a little, holding reverse straight
// hitches it (the two hitch volumes are roomy enough for what a player
// lines up without a view of the hitch).
TEST(LevelContent, BackingUpByEyeHitchesTheTrolley) {
  struct Case {
    float side, heading;
  } cases[] = {{0, 90}, {1.4f, 90}, {0, 80}, {0, 100}, {0.6f, 80}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "side " << c.side << " m, heading " << c.heading);
    PlayScript p;
    p.loadGamePlay(4, 0);
    p.board();
    p.pressOk();
    eng::Object& point = *p.rt().findWithTag("AttachTrigger");
    const eng::Vec3 at = point.position();
    p.run("move Tractors/Tractor0 " + std::to_string(at.x + 11.7f) + " 0.8 " + std::to_string(at.z + c.side));
    p.run("turn Tractors/Tractor0 0 " + std::to_string(c.heading) + " 0");
    p.frames(60);
    p.run("key s down");
    p.seconds(8);
    p.run("key s up");
    EXPECT_FALSE(p.rt().findWithTag("static_trolly")) << "the trolley was not hitched";
  }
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
    eng::Object& zoneObject = objectAt(p.rt(), "LevelsParent/Level04/ParkingZone");
    Parking& zone = *zoneObject.getComponent<Parking>();
    eng::Vec3 at = zoneObject.position();
    p.run("move " + path + " " + std::to_string(at.x) + " 0.1 " + std::to_string(at.z));
    p.frames(5);
    EXPECT_TRUE(zone.parkFlag) << "tractor " << v;
    EXPECT_TRUE(p.active("LevelsParent/Level04/LevelHUD/ParkPanel")) << "tractor " << v;
    EXPECT_FALSE(p.active("GameCanvas/FailedPanel"));
    eng::Vec3 rock = objectAt(p.rt(), "LevelsParent/Level04/Obstacles/Obstacle0").position();
    p.run("move " + path + " " + std::to_string(rock.x) + " 0.3 " + std::to_string(rock.z));
    p.seconds(1.0);
    EXPECT_TRUE(p.active("GameCanvas/FailedPanel")) << "tractor " << v;
    EXPECT_FALSE(faulted(p));
  }
}

// Every tractor, brought to 15 km/h on flat ground: with the throttle let
// go the engine brakes it to a stop within a few metres; on the handbrake
// (Space, the `drive` brake) it stops within about 2 m, even with the
// throttle still held, and stays stopped.
TEST(LevelContent, EveryTractorCoastsToAStopInAFewMetresAndTheHandbrakeStopsItInTwo) {
  struct Case {
    const char* what;
    const char* release;  // the drive command once at 15 km/h
    float within;         // m
  };
  const Case cases[] = {{"coasting", "drive 0 0 0", 5.0f}, {"handbrake, throttle held", "drive 1 0 1", 2.2f}};
  for (int v = 0; v < 4; ++v) {
    PlayScript p(PlayScript::emptyLevels());
    p.loadGamePlay(0, v);
    p.board();
    p.pressOk();
    eng::Object& tractor = objectAt(p.rt(), "Tractors/Tractor" + std::to_string(v));
    auto& engine = *tractor.getComponent<kit::VehicleController>();
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", tractor " + std::to_string(v));
      p.run("drive 1 0 0");
      for (int i = 0; i < 600 && engine.speedKmh() < 15.0f; ++i) p.frames(1);
      ASSERT_GE(engine.speedKmh(), 15.0f);
      eng::Vec3 from = tractor.position();
      p.run(c.release);
      for (int i = 0; i < 600 && std::abs(engine.speedKmh()) > 0.1f; ++i) p.frames(1);
      EXPECT_LT(glm::distance(from, tractor.position()), c.within);
      eng::Vec3 stopped = tractor.position();
      p.seconds(2.0);
      EXPECT_LT(glm::distance(stopped, tractor.position()), 0.05f) << "stays stopped";
      p.run("drive 0 0 1");
      p.frames(10);
    }
  }
}

// How much room a tractor needs at working speed (10 km/h, the autopilot's
// pace on the passes): the diameter of the circle its middle drives on full
// lock, and how far it rolls once the throttle is let go.
struct Room {
  float turnDiameter = 0;  // m
  float stop = 0;          // m
};
Room measureRoom(int v) {
  PlayScript p(PlayScript::emptyLevels());
  p.loadGamePlay(0, v);
  p.board();
  p.pressOk();
  eng::Object& tractor = objectAt(p.rt(), "Tractors/Tractor" + std::to_string(v));
  auto& engine = *tractor.getComponent<kit::VehicleController>();
  constexpr float kWork = 10.0f;  // km/h
  auto hold = [&](float steer, int frames, std::vector<eng::Vec3>* track) {
    for (int i = 0; i < frames; ++i) {
      p.run(std::string("drive ") + (engine.speedKmh() < kWork ? "1 " : "0 ") + std::to_string(steer) + " 0");
      p.frames(1);
      if (track) track->push_back(tractor.position());
    }
  };
  Room r;
  hold(0, 240, nullptr);
  hold(1, 120, nullptr);  // into the circle
  std::vector<eng::Vec3> track;
  hold(1, 900, &track);
  for (auto& a : track)
    for (auto& b : track) r.turnDiameter = std::max(r.turnDiameter, glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z)));
  hold(0, 300, nullptr);
  eng::Vec3 from = tractor.position();
  p.run("drive 0 0 0");
  for (int i = 0; i < 600 && std::abs(engine.speedKmh()) > 0.1f; ++i) p.frames(1);
  r.stop = glm::distance(from, tractor.position());
  return r;
}

// Every field is larger than the room a tractor needs to turn and stop in
// at working speed, with half as much again to spare; every level starts with
// its first place to drive to (the field, or the standing trolley) ahead, and
// in a farming level the tractor's arrow points that way too.
// A haulage level's first place, the trolley, is straight behind instead.
TEST(LevelContent, EveryFieldHasRoomToTurnAndStopInAndLiesAheadOfTheStart) {
  Room need;
  for (int v = 0; v < 4; ++v) {
    Room r = measureRoom(v);
    std::printf("tractor %d: turning circle %.1f m, stops from 10 km/h in %.1f m\n", v, r.turnDiameter, r.stop);
    EXPECT_GT(r.turnDiameter, 4.0f) << "the circle was driven";
    need.turnDiameter = std::max(need.turnDiameter, r.turnDiameter);
    need.stop = std::max(need.stop, r.stop);
  }
  const float room = 1.5f * (need.turnDiameter + need.stop);
  for (int level = 0; level < 25; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    PlayScript p;
    p.loadGamePlay(level, level % 4);
    p.frames(1);
    eng::Object& tractor = objectAt(p.rt(), "Tractors/Tractor" + std::to_string(level % 4));
    eng::Vec3 first;
    if (level % 5 == 4) {
      // Haulage: the tractor stands in line with the trolley, its hitch a
      // short straight back-up from the trolley's.
      eng::Vec3 point = p.rt().findWithTag("AttachTrigger")->position(), hitch = tractor.child(4).position();
      eng::Vec3 back = point - hitch;
      EXPECT_LT(glm::length(glm::vec2(back.x, back.z)), 10.0f);
      float cosBehind = -glm::dot(glm::normalize(glm::vec2(back.x, back.z)),
                                  glm::normalize(glm::vec2(tractor.forward().x, tractor.forward().z)));
      EXPECT_GT(cosBehind, std::cos(glm::radians(5.0f))) << "backing straight up hitches the trolley";
      continue;
    } else {
      Manager& field = *Manager::instance.raw();
      float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
      for (auto& patch : field.patches) {
        eng::Vec3 at = patch->position(), half = patch->localScale() * 0.5f;
        x0 = std::min(x0, at.x - half.x), x1 = std::max(x1, at.x + half.x);
        z0 = std::min(z0, at.z - half.z), z1 = std::max(z1, at.z + half.z);
      }
      std::printf("level %d: field %.1f x %.1f m, %d patches\n", level, x1 - x0, z1 - z0,
                  static_cast<int>(field.totalPatches));
      EXPECT_GE(std::min(x1 - x0, z1 - z0), room);
      first = field.object().position();
      // The tractor's arrow points at the standing trolley from boarding on:
      // it stands beyond the field (or beyond a corner of it where the
      // ground straight on is taken), so the arrow points across it. Levels
      // 5, 15 and 16 have no room for it there (farm buildings, fences and
      // city blocks) and leave it in its haulage place.
      if (level != 5 && level != 15 && level != 16) {
        eng::Vec3 toTrolley = p.rt().findWithTag("static_trolly")->position() - tractor.position();
        eng::Vec3 toField = first - tractor.position();
        EXPECT_GT(
            glm::dot(glm::normalize(glm::vec2(toTrolley.x, toTrolley.z)), glm::normalize(glm::vec2(toField.x, toField.z))),
            std::cos(glm::radians(45.0f)))
            << "the tractor's arrow points the way to the field";
      }
    }
    eng::Vec3 to = first - tractor.position();
    float cosAhead =
        glm::dot(glm::normalize(glm::vec2(to.x, to.z)), glm::normalize(glm::vec2(tractor.forward().x, tractor.forward().z)));
    EXPECT_GT(cosAhead, std::cos(glm::radians(10.0f))) << "the first place to drive to is ahead";
  }
}

// The nearest any part of an object (it or a descendant) comes to a point on the ground.
float nearest(const eng::Object& o, eng::Vec3 to) {
  float d = glm::distance(glm::vec2(o.position().x, o.position().z), glm::vec2(to.x, to.z));
  for (auto& c : o.children()) d = std::min(d, nearest(*c, to));
  return d;
}

// Every objective names the level's task, and a place it names is where the
// level's target is: "the barn" means a parking zone by the barn.
TEST(LevelContent, EveryObjectiveNamesItsTaskAndOnlyPlacesByItsTarget) {
  struct Landmark {
    int env;
    const char* words;
    std::vector<const char*> objects;  // under the environment's copy; "A/B*": A's children named B...
  };
  const Landmark landmarks[] = {
      {0, "barn", {"Farmyard/Barn"}},
      {0, "farmyard", {"Farmyard"}},
      {0, "orchard", {"Trees/Orchard*"}},
      {0, "windmill", {"Windmill", "Windmill2"}},
      {0, "pond", {"Pond"}},
      {1, "city park", {"Park"}},
      {1, "fountain", {"Park/Fountain"}},
      {1, "blue tower block", {"Buildings/Building1"}},
      {1, "red brick building", {"Buildings/Building2"}},
  };
  constexpr float kNear = 30.0f;  // m from the target to the place named
  const char* verbs[] = {"plough", "sow", "spray", "harvest"};
  for (int level = 0; level < 25; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    PlayScript p;
    p.loadGamePlay(level, 0);
    p.frames(1);
    std::string text = UIScript::instance.raw()->objTextArray.at(level);
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    const int env = level >= 15 ? 1 : 0;
    eng::Vec3 target;
    if (level % 5 == 4) {
      target = objectAt(p.rt(), "@Parking").position();
      EXPECT_NE(text.find("park"), std::string::npos) << text;
    } else {
      target = Manager::instance.raw()->object().position();
      EXPECT_NE(text.find(verbs[level % 5]), std::string::npos) << text;
    }
    const std::string world = env == 0 ? "Environment_OffRoad(Clone)/" : "Environment_City(Clone)/";
    for (const Landmark& l : landmarks) {
      if (text.find(l.words) == std::string::npos) continue;
      ASSERT_EQ(l.env, env) << "\"" << l.words << "\" is in the other environment";
      float d = 1e9f;
      for (std::string o : l.objects) {
        if (o.back() == '*') {  // every child whose name begins so (a grid of trees)
          o.pop_back();
          std::string parent = o.substr(0, o.rfind('/')), prefix = o.substr(o.rfind('/') + 1);
          for (auto& c : objectAt(p.rt(), world + parent).children())
            if (c->name.rfind(prefix, 0) == 0) d = std::min(d, nearest(*c, target));
        } else {
          d = std::min(d, nearest(objectAt(p.rt(), world + o), target));
        }
      }
      EXPECT_LT(d, kNear) << "\"" << l.words << "\" is " << d << " m from the target";
    }
  }
}

// Driven into a wall at 50 degrees at full throttle, every tractor slides
// along it instead of sticking: it keeps moving along the wall and never
// passes through it. (With the body's friction at 1 instead of its low
// 0.05, tractor 0 stops dead against the wall: 0.1 km/h.)
TEST(LevelContent, EveryTractorDrivenIntoAWallAtAnAngleSlidesAlongIt) {
  PlayScript::Setup setup = PlayScript::emptyLevels();
  // A wall 80 m long running along X, its face towards -Z at z = -20.3.
  setup.patchGamePlay = [](nlohmann::json& j) {
    j["objects"].push_back({{"name", "TestWall"},
                            {"position", {-60, 1.5, -20}},
                            {"components", {{{"type", "BoxCollider"}, {"size", {80, 3, 0.6}}}}}});
  };
  for (int v = 0; v < 4; ++v) {
    SCOPED_TRACE("tractor " + std::to_string(v));
    PlayScript p(setup);
    p.loadGamePlay(0, v);
    p.board();
    p.pressOk();
    eng::Object& tractor = objectAt(p.rt(), "Tractors/Tractor" + std::to_string(v));
    auto& engine = *tractor.getComponent<kit::VehicleController>();
    // 8 m short of the wall, heading 40 degrees off its normal (50 degrees to its face).
    tractor.setRotation(glm::angleAxis(glm::radians(-40.0f), eng::Vec3(0, 1, 0)));
    tractor.setPosition(eng::Vec3(-45, tractor.position().y + 0.1f, -28));
    p.seconds(1.0);
    p.run("drive 1 0 0");
    float reached = -1e9f;
    for (int i = 0; i < 60 * 4; ++i) {
      p.frames(1);
      reached = std::max(reached, tractor.position().z);
    }
    const eng::Vec3 at = tractor.position();
    p.seconds(2.0);
    const eng::Vec3 later = tractor.position();
    std::printf("tractor %d: along the wall %.2f m in 2 s at %.1f km/h, nearest %.2f m of its face\n", v, later.x - at.x,
                engine.speedKmh(), -20.3f - reached);
    EXPECT_GT(reached, -23.5f) << "it reached the wall";
    EXPECT_LT(later.z, -20.3f) << "never through it";
    EXPECT_LT(later.x - at.x, -3.0f) << "kept sliding along it (towards -X), not stuck";
    EXPECT_GT(std::abs(engine.speedKmh()), 4.0f);
    p.run("drive 0 0 1");
  }
}

// Backs the tractor onto the standing trolley of level 4, in line with it,
// and waits until the trolley body rolls behind it with its load aboard.
struct Hitched {
  eng::Object* tractor = nullptr;
  eng::Object* body = nullptr;   // child 5, the rolling trolley
  eng::Object* shown = nullptr;  // child 6, the shown load
  eng::Object* loose = nullptr;  // the level's loose load items
};
Hitched hitch(PlayScript& p, int v) {
  p.loadGamePlay(4, v);
  p.board();
  p.pressOk();
  Hitched h;
  h.tractor = &objectAt(p.rt(), "Tractors/Tractor" + std::to_string(v));
  eng::Object& volume = objectAt(p.rt(), "Tractors/Tractor" + std::to_string(v) + "/HitchVolume" + std::to_string(v));
  eng::Object& trolley = *p.rt().findWithTag("static_trolly");
  eng::Object& point = *p.rt().findWithTag("AttachTrigger");
  h.tractor->setRotation(trolley.rotation());
  eng::Vec3 offset = h.tractor->position() - volume.position();
  h.tractor->setPosition(point.position() + eng::Vec3(offset.x, 0.1f, offset.z));
  p.seconds(2.0);
  h.body = &h.tractor->child(5);
  h.shown = &h.tractor->child(6);
  h.loose = &objectAt(p.rt(), "LevelsParent/Level04/LooseLoad");
  return h;
}

// Loose load items no longer in the trolley's bed.
int offTheTrolley(const Hitched& h) {
  int n = 0;
  for (auto& item : h.loose->children()) {
    eng::Vec3 at = h.body->inverseTransformPoint(item->position());
    n += std::abs(at.x) > 1.0f || std::abs(at.z) > 1.7f || at.y < 0.75f;
  }
  return n;
}

int itemContacts(PlayScript& p) {
  return static_cast<int>(std::count(p.rt().log().all().begin(), p.rt().log().all().end(), std::string("Item")));
}

// Hitched behind each tractor and driven at full throttle (the tractors'
// top speeds, 22-30 km/h) straight and through a gentle curve, then
// braked hard to a stop: the trolley rolls on its own two wheels, the
// shown load (child 6) keeps its place on the trolley body (child 5), and
// the loose load stays in the trolley: no load contact with the ground.
TEST(LevelContent, TheTrolleyRollsWithItsLoadAboardAtFullSpeed) {
  for (int v = 0; v < 4; ++v) {
    PlayScript p;
    Hitched h = hitch(p, v);
    ASSERT_TRUE(h.body->activeInHierarchy() && h.shown->activeInHierarchy()) << "tractor " << v;
    auto* rolling = h.body->getComponent<kit::VehicleController>();
    ASSERT_NE(rolling, nullptr) << "the trolley has wheels, tractor " << v;
    auto& wheels = *rolling;
    ASSERT_TRUE(h.loose->activeInHierarchy());
    auto checkAboard = [&](const char* when) {
      SCOPED_TRACE(std::string(when) + ", tractor " + std::to_string(v));
      EXPECT_EQ(wheels.wheelsOnGround(), 2);
      EXPECT_LT(glm::length(h.shown->position() - h.body->position()), 1e-3f);
      EXPECT_GT(glm::dot(h.shown->forward(), h.body->forward()), 0.9999f);
      EXPECT_EQ(offTheTrolley(h), 0);
    };
    checkAboard("hitched");
    p.run("drive 1 0 0");
    p.seconds(4.0);
    EXPECT_GT(wheels.speedKmh(), 20.0f) << "the trolley rolls along, tractor " << v;
    checkAboard("straight");
    p.run("drive 1 0.25 0");
    p.seconds(4.0);
    checkAboard("gentle curve");
    p.run("drive 1 0 1");
    p.seconds(2.0);
    checkAboard("stopped with the throttle still held");
    EXPECT_LT(std::abs(wheels.speedKmh()), 0.5f) << "tractor " << v;
    EXPECT_EQ(itemContacts(p), 0) << "tractor " << v;
    EXPECT_FALSE(p.active("GameCanvas/FailedPanel")) << "tractor " << v;
    EXPECT_FALSE(faulted(p));
  }
}

// Careless driving spills the loose load: items go over the rail and their
// contacts with the ground count towards the dropped-load failure. Taking
// the same turn slowly, at working speed, spills nothing.
TEST(LevelContent, AHardTurnAtSpeedOrACrashSpillsTheLoadAndAGentleOneDoesNot) {
  struct Case {
    const char* what;
    float speedKmh;  // reached straight first
    float steer;     // then held for 3 s with the throttle
    bool crash;      // or driven into a wall instead
    bool spills;
  };
  const Case cases[] = {
      {"full lock at full speed", 99, 1, false, true},
      {"full lock at working speed", 9, 1, false, false},
      {"into a wall at full speed", 99, 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayScript p;
    Hitched h = hitch(p, 0);
    auto& engine = *h.tractor->getComponent<kit::VehicleController>();
    if (c.crash) {
      eng::Object& wall = p.rt().createObject("TestWall");
      wall.setPosition(h.tractor->transformPoint(eng::Vec3(0, 1.5f, 18)));
      wall.setRotation(h.tractor->rotation());
      wall.addComponent<eng::BoxCollider>().size = eng::Vec3(8, 3, 1);
    }
    p.run("drive 1 0 0");
    for (int i = 0; i < 300 && engine.speedKmh() < c.speedKmh; ++i) p.frames(1);
    if (c.speedKmh < 99) p.run("drive 0.4 " + std::to_string(c.steer) + " 0");
    else p.run("drive 1 " + std::to_string(c.steer) + " 0");
    p.seconds(3.0);
    p.run("drive 0 0 1");
    p.seconds(2.0);
    if (c.spills) {
      EXPECT_GE(offTheTrolley(h), 1);
      EXPECT_GE(itemContacts(p), 1) << "a spilled item lands on the ground";
    } else {
      EXPECT_EQ(offTheTrolley(h), 0);
      EXPECT_EQ(itemContacts(p), 0);
    }
    EXPECT_FALSE(faulted(p));
  }
}

}  // namespace
}  // namespace furrow::test
