// The two environments (content/prefabs/environments) in the real GamePlay
// scene: in every level their solid props keep clear of what the level uses
// (the field with room to turn, the starts, the standing trolley, the parking
// zone, the level's own traffic lanes), their traffic keeps going round its
// blocks, and a car stops for someone in its way and drives on after.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "game/mechanics/Manager.h"
#include "game/mechanics/Parking.h"
#include "game/mechanics/Traffic.h"
#include "kits/autopilot/SceneObstacles.h"
#include "kits/path/PathFollower.h"
#include "tests/game/support/PlayScript.h"
#include "tests/support/SceneHelpers.h"

namespace furrow::test {
namespace {

using kit::Vec2;

// A rectangle along the axes, or (radius > 0) a disc round lo.
struct Box {
  Vec2 lo, hi;
  std::string what;
  float radius = 0;
};

Vec2 flat(const eng::Vec3& v) { return Vec2(v.x, v.z); }

Box around(Vec2 c, float r, std::string what) { return {c - Vec2(r), c + Vec2(r), std::move(what)}; }

Box boundsOf(const kit::Footprint& f) {
  Vec2 side(-f.axis.y, f.axis.x);
  Vec2 ext = glm::abs(f.axis) * f.halfSize.x + glm::abs(side) * f.halfSize.y;
  return {f.center - ext, f.center + ext, ""};
}

Box disc(Vec2 c, float r, std::string what) { return {c, c, std::move(what), r}; }

// a: a prop's bounds; b: a rectangle or a disc to keep clear.
bool overlaps(const Box& a, const Box& b) {
  if (b.radius > 0) return glm::distance(glm::clamp(b.lo, a.lo, a.hi), b.lo) < b.radius;
  return a.lo.x < b.hi.x && a.hi.x > b.lo.x && a.lo.y < b.hi.y && a.hi.y > b.lo.y;
}

bool under(const eng::Object& o, const eng::Object& root) {
  for (const eng::Object* p = &o; p; p = p->parent())
    if (p == &root) return true;
  return false;
}

eng::Object& environmentOf(PlayScript& p, int level) {
  return objectAt(p.rt(), level >= 15 ? "Environment_City(Clone)" : "Environment_OffRoad(Clone)");
}

// What the level asks the tractor and the farmer to reach, with room round it.
std::vector<Box> keepClear(PlayScript& p, int level) {
  eng::Runtime& rt = p.rt();
  std::vector<Box> out;
  char name[8];
  std::snprintf(name, sizeof name, "%02d", level);
  out.push_back(
      around(flat(objectAt(rt, std::string("TractorPositions/TractorStart") + name).position()), 7, "the tractor's start"));
  out.push_back(
      around(flat(objectAt(rt, std::string("FarmerPositions/FarmerStart") + name).position()), 3, "the farmer's start"));
  out.push_back(around(flat(objectAt(rt, "StandingTrolley").position()), 7, "the standing trolley"));
  eng::Object& root = objectAt(rt, std::string("LevelsParent/Level") + name);
  Manager* m = level % 5 != 4 ? Manager::instance.raw() : nullptr;
  if (m) {
    Box field{Vec2(1e9f), Vec2(-1e9f), "the field with room to turn"};
    for (auto& c : m->object().children()) {
      field.lo = glm::min(field.lo, flat(c->position()));
      field.hi = glm::max(field.hi, flat(c->position()));
    }
    field.lo -= Vec2(12), field.hi += Vec2(12);  // a turn at either end
    out.push_back(field);
  }
  rt.forEachObject([&](eng::Object& o) {
    if (!o.activeInHierarchy() || !under(o, root)) return;
    if (o.getComponent<Parking>()) out.push_back(around(flat(o.position()), 10, "the parking zone"));
    if (auto* f = o.getComponent<kit::PathFollower>()) {
      // A level car's lane, its trigger's width each side, and its turn at the ends.
      for (int i = 0; i + 1 < f->pointCount(); ++i) {
        Vec2 a = flat(f->pointAt(i)), b = flat(f->pointAt(i + 1));
        out.push_back({glm::min(a, b) - Vec2(2.5f), glm::max(a, b) + Vec2(2.5f), "a level car's lane"});
        // Turning round, the 9 m in front of it sweep a circle; the car goes
        // on moving back along its lane while it turns (half a turn takes a
        // second at its 180 degrees a second), so the arc reaches 7.7 m
        // round every point of the lane's last 7 m.
        out.push_back(disc(a, 9, "a level car's turn"));
        out.push_back(disc(b, 9, "a level car's turn"));
        Vec2 along = glm::normalize(b - a) * f->speed * (180.0f / f->turnSpeed);
        out.push_back(disc(a + along * 0.5f, 8.5f, "a level car's turn"));
        out.push_back(disc(a + along, 8.5f, "a level car's turn"));
        out.push_back(disc(b - along * 0.5f, 8.5f, "a level car's turn"));
        out.push_back(disc(b - along, 8.5f, "a level car's turn"));
      }
    }
  });
  return out;
}

TEST(EnvironmentLayout, SolidPropsKeepClearOfWhatEveryLevelUses) {
  for (int level = 0; level < 25; ++level) {
    PlayScript p;
    p.loadGamePlay(level, 0);
    p.frames(2);
    eng::Object& env = environmentOf(p, level);
    kit::ObstacleQuery q;
    q.skip = [&](const eng::Object& o) {
      return !under(o, env) || o.getComponent<Traffic>() || o.getComponent<kit::PathFollower>();
    };
    std::vector<kit::Obstacle> props = kit::sceneObstacles(p.rt(), q);
    EXPECT_GT(props.size(), 40u) << "level " << level << ": the environment has solid props";
    std::vector<Box> clear = keepClear(p, level);
    for (const auto& o : props) {
      Box b = boundsOf(o.footprint);
      for (const Box& c : clear)
        EXPECT_FALSE(overlaps(b, c)) << "level " << level << ": " << o.object->path() << " stands in " << c.what;
    }
  }
}

// Every car and walker of the environment, with where it is now.
struct Mover {
  eng::Object* object;
  Vec2 at;
};

std::vector<Mover> movers(PlayScript& p, eng::Object& env) {
  std::vector<Mover> out;
  p.rt().forEachObject([&](eng::Object& o) {
    if (o.getComponent<kit::PathFollower>() && under(o, env)) out.push_back({&o, flat(o.position())});
  });
  return out;
}

TEST(EnvironmentLayout, TrafficAndWalkersKeepGoingRoundTheCity) {
  // Level 19 has the level's own traffic on the avenues too.
  PlayScript p;
  p.loadGamePlay(19, 0);
  eng::Object& env = environmentOf(p, 19);
  p.seconds(20);
  std::vector<Mover> before = movers(p, env);
  ASSERT_GE(before.size(), 10u);
  int cars = 0;
  for (const auto& m : before) cars += m.object->getComponent<Traffic>() != nullptr;
  EXPECT_GE(cars, 6);
  p.seconds(10);
  for (const auto& m : before) {
    float moved = glm::distance(m.at, flat(m.object->position()));
    EXPECT_GT(moved, 5.0f) << m.object->path() << " has stopped";
  }
}

// A loop's length: along its points and back to the first.
float loopLength(const kit::PathFollower& f) {
  float len = 0;
  for (int i = 0; i < f.pointCount(); ++i)
    len += glm::distance(flat(f.pointAt(i)), flat(f.pointAt((i + 1) % f.pointCount())));
  return len;
}

TEST(EnvironmentLayout, EveryTrafficCarWithNobodyNearCompletesItsLoop) {
  for (int level = 0; level < 25; ++level) {
    PlayScript p;
    p.loadGamePlay(level, 0);
    // Nobody about: the farmer and the tractors leave the level.
    p.run("set Farmer active false");
    p.run("set Tractors active false");
    struct Car {
      eng::Object* object;
      kit::PathFollower* follower;
      float length;
      float driven = 0;
      Vec2 last;
    };
    std::vector<Car> cars;
    float longest = 0;  // seconds the slowest loop takes
    p.rt().forEachObject([&](eng::Object& o) {
      auto* f = o.getComponent<kit::PathFollower>();
      if (!f || !o.getComponent<Traffic>() || !o.activeInHierarchy()) return;
      cars.push_back({&o, f, loopLength(*f), 0, flat(o.position())});
      longest = std::max(longest, cars.back().length / f->speed);
    });
    if (level >= 15) {
      EXPECT_GE(cars.size(), 6u) << "level " << level << ": the city has traffic";
    }
    // Once round and a little more: turning at the corners costs some time.
    const int steps = static_cast<int>((longest * 1.25f + 5) * 10);
    for (int i = 0; i < steps; ++i) {
      p.frames(6);
      for (Car& c : cars) {
        Vec2 now = flat(c.object->position());
        c.driven += glm::distance(now, c.last);
        c.last = now;
      }
    }
    for (const Car& c : cars)
      EXPECT_GE(c.driven, c.length) << "level " << level << ": " << c.object->path() << " drove " << c.driven << " m of its "
                                    << c.length << " m loop" << (c.follower->paused() ? " and stands still" : "");
  }
}

TEST(EnvironmentLayout, ACarStopsForTheFarmerInItsWayAndDrivesOnAfter) {
  PlayScript p;
  p.loadGamePlay(16, 0);
  eng::Object& env = environmentOf(p, 16);
  eng::Object& car = objectAt(p.rt(), "Environment_City(Clone)/TrafficNE/Car0");
  ASSERT_TRUE(under(car, env));
  p.frames(1);
  Vec2 from = flat(car.position());
  auto* f = car.getComponent<kit::PathFollower>();
  ASSERT_NE(f, nullptr);
  Vec2 ahead = flat(f->pointAt(f->targetIndex()));
  Vec2 dir = glm::normalize(ahead - from);
  // The farmer stands on the lane 20 m ahead.
  Vec2 stand = from + dir * 20.0f;
  p.run("move Farmer " + std::to_string(stand.x) + " 0 " + std::to_string(stand.y));
  p.seconds(5);
  float gap = glm::distance(flat(car.position()), stand);
  EXPECT_TRUE(f->paused());
  EXPECT_GT(gap, 2.0f) << "stopped short of him";
  EXPECT_LT(gap, 9.0f) << "came up to him";
  p.run("move Farmer " + std::to_string(stand.x + dir.y * 15) + " 0 " + std::to_string(stand.y - dir.x * 15));
  Vec2 stopped = flat(car.position());
  p.seconds(2);
  EXPECT_FALSE(f->paused());
  EXPECT_GT(glm::distance(flat(car.position()), stopped), 5.0f) << "drove on once he stepped aside";
}

}  // namespace
}  // namespace furrow::test
