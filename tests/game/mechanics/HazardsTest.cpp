// Hazards and traffic: load contacts counted per surface with a failure at
// the eighth, fatal obstacles against the "Player" object, and traffic that
// stops and goes on contact and ignores objects named "Cube".
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/physics/Rigidbody.h"
#include "kits/path/PathFollower.h"
#include "tests/game/mechanics/MechFixture.h"

using nlohmann::json;

namespace furrow::test {
namespace {

// The tests share this fixture's helpers, but most load a scene of their own. Contacts sent with
// sendContact need no overlap in space, so these tests set exactly who touches whom and how often;
// the drop tests instead let the physics step produce the contacts.
class LoadContacts : public MechFixture {
 protected:
  void scene() {
    load(json{surface("Road", "road"), surface("Field", "ground"), surface("Slope", "mountains"),
              surface("Track", "offroad_area"), surface("Kerb", "Untagged"), node("Bale", {{"tag", "TransportItem"}}),
              node("Stone", {{"tag", "Untagged"}})});
    frames(1);
  }
  static json surface(const std::string& name, const std::string& tag) {
    return node(name, {{"tag", tag}, {"components", {{{"type", "LevelFail"}}}}});
  }
  // The surface is the receiver of the contact and the load is the other party; the order matters
  // because LevelFail sits on the surface.
  void hit(const std::string& surface, const std::string& what = "Bale", int times = 1) {
    for (int i = 0; i < times; ++i) rt->sendContact(obj(surface), obj(what), eng::Runtime::Contact::CollisionEnter);
  }
  // 0.6 s is 36 frames, just past the 0.5 s between a failure report and its panel step, so a
  // failure caused before the call is counted by the end of it. The time scale goes back to 1 so
  // that the next wait again passes in game time, whatever the failure step did to it.
  int failuresAfterPanelDelay() {
    seconds(0.6);
    int f = failures();
    rt->setTimeScale(1);
    return f;
  }
};

TEST_F(LoadContacts, EighthContactWithOneSurfaceFailsAndCountingStartsAgain) {
  scene();
  hit("Road", "Bale", 7);
  EXPECT_EQ(countLog("Item"), 7);
  EXPECT_EQ(failuresAfterPanelDelay(), 0);
  hit("Road");
  EXPECT_EQ(failuresAfterPanelDelay(), 1);
  // Contacts 9 to 15 on Road: had the count not started again at the eighth, one of these would
  // already fail. The sixteenth completes the second run of eight.
  hit("Road", "Bale", 7);
  EXPECT_EQ(failuresAfterPanelDelay(), 1);
  hit("Road");
  EXPECT_EQ(failuresAfterPanelDelay(), 2) << "eight more contacts fail again";
}

TEST_F(LoadContacts, SurfacesCountApartAndOnlyLoadsOnGroundTagsCount) {
  scene();
  hit("Road", "Bale", 4);
  hit("Field", "Bale", 4);
  hit("Slope", "Bale", 7);
  hit("Track", "Bale", 7);
  hit("Kerb", "Bale", 20);
  hit("Road", "Stone", 20);
  // Only the tagged surfaces touched by Bale count: 4 + 4 + 7 + 7 = 22. Kerb and Stone add
  // nothing. No surface reaches eight, so a counter shared by all of them would show up as a
  // failure below.
  EXPECT_EQ(countLog("Item"), 22);
  EXPECT_EQ(failuresAfterPanelDelay(), 0);
}

TEST_F(LoadContacts, ABouncingLoadCountsEveryTouchThroughThePhysics) {
  load(json{
      node("Floor",
           {{"tag", "road"}, {"position", {0, -0.5, 0}}, {"components", {{{"type", "LevelFail"}}, box(50, 1, 50, false)}}}),
      node("Crate",
           {{"tag", "TransportItem"},
            {"position", {0, 3, 0}},
            {"components", {{{"type", "Rigidbody"}, {"mass", 20}}, {{"type", "BoxCollider"}, {"restitution", 0.0}}}}})});
  // The floor's top is at y 0 (centre -0.5, height 1). Each round expects one more line than the
  // last, so a load that lies still after landing must not log again. Position and velocity are
  // both reset, so every fall starts from rest.
  for (int drop = 1; drop <= 3; ++drop) {
    seconds(1.5);
    EXPECT_EQ(countLog("Item"), drop);
    obj("Crate").setPosition(eng::Vec3(0, 3, 0));
    obj("Crate").getComponent<eng::Rigidbody>()->setVelocity(eng::Vec3(0));
  }
}

TEST_F(LoadContacts, FatalObstacleFailsAtEveryHitOfThePlayerObject) {
  // The tractor's colliders sit on a child; its root carries the tag and the body.
  json tractor =
      node("Tractor", {{"tag", "Player"},
                       {"position", {0, 3, 0}},
                       {"components", {{{"type", "Rigidbody"}, {"mass", 1000}}}},
                       {"children", {node("Body", {{"tag", "tractor"}, {"components", {box(1, 1, 1, false)}}})}}});
  // The cart is untagged and lands on the same rock, 10 units aside, during the first wait. Its
  // hit must not be reported, or failures() would be ahead of the drop number.
  json cart = node(
      "Cart", {{"position", {10, 3, 0}}, {"components", {{{"type", "Rigidbody"}, {"mass", 100}}, box(1, 1, 1, false)}}});
  load(json{node("Rock", {{"position", {0, -0.5, 0}}, {"components", {{{"type", "destroy_me"}}, box(50, 1, 50, false)}}}),
            tractor, cart});
  // failures() is a running total, so it equals the drop number only if each landing reports
  // exactly once. Without the time scale reset the second fall could stand still.
  for (int drop = 1; drop <= 2; ++drop) {
    seconds(1.5);
    EXPECT_EQ(failures(), drop);
    rt->setTimeScale(1);
    obj("Tractor").setPosition(eng::Vec3(0, 3, 0));
  }
  EXPECT_TRUE(obj("Rock").activeSelf()) << "the obstacle stays";
}

TEST_F(LoadContacts, TrafficStopsAndGoesAndIgnoresCubes) {
  // The path is 100 units long at speed 10, so the car is still far from its end when the test
  // finishes and a stop can only come from Traffic.
  json car = node("Car", {{"position", {0, 0, 0}},
                          {"components",
                           {{{"type", "PathFollower"}, {"points", {{0, 0, 0}, {100, 0, 0}}}, {"speed", 10}, {"loop", false}},
                            {{"type", "Traffic"}},
                            box(3, 2, 5, true)}}});
  load(json{car, node("Tractor", {{"tag", "Player"}}), node("Cube"), node("Farmer")});
  frames(1);
  auto& path = comp<kit::PathFollower>("Car");
  auto send = [&](const std::string& who, eng::Runtime::Contact c) { rt->sendContact(obj("Car"), obj(who), c); };
  send("Cube", eng::Runtime::Contact::TriggerEnter);
  EXPECT_FALSE(path.paused());
  send("Tractor", eng::Runtime::Contact::TriggerEnter);
  EXPECT_TRUE(path.paused());
  float x = obj("Car").position().x;
  seconds(1);
  EXPECT_FLOAT_EQ(obj("Car").position().x, x) << "paused with no time limit";
  // The exit of an ignored object must not resume the car either; otherwise a passing Cube would
  // free it while the tractor is in front.
  send("Cube", eng::Runtime::Contact::TriggerExit);
  EXPECT_TRUE(path.paused());
  send("Farmer", eng::Runtime::Contact::TriggerEnter);
  send("Farmer", eng::Runtime::Contact::TriggerExit);
  EXPECT_FALSE(path.paused()) << "the first to leave resumes, though the tractor is still inside";
  seconds(0.5);
  // Half a second at speed 10 is about 5 units; asking for more than 3 leaves some slack.
  EXPECT_GT(obj("Car").position().x, x + 3);
}

TEST_F(LoadContacts, TwoCarsMeetingAtACrossingDoNotWaitForEachOtherForGood) {
  auto car = [](const std::string& name, json from, json to) {
    return node(name, {{"position", from},
                       {"components",
                        {{{"type", "PathFollower"}, {"points", {from, to}}, {"speed", 10}, {"loop", false}},
                         {{"type", "Traffic"}},
                         box(3, 2, 5, true)}}});
  };
  load(json{car("East", {-50, 0, 0}, {50, 0, 0}), car("North", {0, 0, -50}, {0, 0, 50}), node("Farmer")});
  frames(1);
  auto& east = comp<kit::PathFollower>("East");
  auto& north = comp<kit::PathFollower>("North");
  auto send = [&](const std::string& car, const std::string& who, eng::Runtime::Contact c) {
    rt->sendContact(obj(car), obj(who), c);
  };
  // North comes into East's volume: East waits. Then East is in North's: North does not wait for a car waiting for it.
  send("East", "North", eng::Runtime::Contact::TriggerEnter);
  EXPECT_TRUE(east.paused());
  send("North", "East", eng::Runtime::Contact::TriggerEnter);
  EXPECT_FALSE(north.paused()) << "the one that came second drives on";
  send("East", "North", eng::Runtime::Contact::TriggerExit);
  EXPECT_FALSE(east.paused()) << "and the first follows once it has left";
  // East leaves North's volume before the farmer arrives, so the next stop cannot stem from the
  // earlier meeting.
  send("North", "East", eng::Runtime::Contact::TriggerExit);
  // Anything else still stops a car, another car included, when nobody waits for it.
  send("North", "Farmer", eng::Runtime::Contact::TriggerEnter);
  EXPECT_TRUE(north.paused());
  // North is now held by the farmer and not by East, so the exemption for a car that waits for
  // this one does not apply.
  send("East", "North", eng::Runtime::Contact::TriggerEnter);
  EXPECT_TRUE(east.paused()) << "a car queues behind a car that waits for someone else";
}

}  // namespace
}  // namespace furrow::test
