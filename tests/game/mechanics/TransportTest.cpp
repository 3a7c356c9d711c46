// Trolley transport: hitching, the 0.5 s hold and the handbrake during it,
// the trolley body following on its joint, the destination arrow, and the
// parking zone's cumulative time, bar and single success report.
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Image.h"
#include "game/mechanics/HANDBREAK.h"
#include "game/mechanics/Parking.h"
#include "game/progress/General.h"
#include "tests/game/mechanics/MechFixture.h"

using nlohmann::json;

namespace furrow::test {
namespace {

// Centre -0.5 and height 1 put the surface at y 0.
json ground() {
  return node("Ground", {{"tag", "ground"}, {"position", {0, -0.5, 0}}, {"components", {box(400, 1, 400, false)}}});
}

// A tractor with the fixed child layout: 0 driver, 1 body, 4 hitch, 5 the
// trolley body on a ball joint (kinematic until hitching), 6 the load, 7 the
// hitch volume carrying TrailerAttachScr.
json tractor(const std::string& name, float x) {
  // The array order is the child index that the tests use, so a new part may only go at the end.
  // The joint's anchor lies 2.3 ahead of the trolley body's centre at z -4.4, which is 2.1 behind
  // the tractor's origin. The body starts inactive and kinematic, so it takes no part until the
  // hitch.
  json kids = json::array({
      node("Driver", {{"active", false}}),
      node("Body", {{"tag", "tractor"}, {"position", {0, 0.8, 0}}, {"components", {box(1.8f, 1.2f, 3.4f, false)}}}),
      node("Wheels"),
      node("Lights"),
      node("Hitch", {{"active", false}}),
      node("Body(Clone)",
           {{"active", false},
            {"position", {0, 0.8, -4.4}},
            {"components",
             {{{"type", "Rigidbody"}, {"mass", 300}, {"isKinematic", true}},
              box(2.0f, 0.6f, 3.4f, false),
              {{"type", "BallJoint"}, {"connectedBody", name == "" ? "" : "Tractors/" + name}, {"anchor", {0, 0, 2.3}}}}}}),
      node("AttachedTrolley", {{"active", false}}),
      node("HitchVolume",
           {{"position", {0, 0.8, -2.4}}, {"components", {{{"type", "TrailerAttachScr"}}, box(1.0f, 1.0f, 1.0f, true)}}}),
  });
  // The root starts at y 0.2 and the body box reaches down to 0.2 above the root (0.8 less half of
  // 1.2), so the tractor begins 0.4 above the ground and has to drop first.
  return node(name, {{"tag", "Player"},
                     {"position", {x, 0.2, 0}},
                     {"components", {{{"type", "Rigidbody"}, {"mass", 2000}}}},
                     {"children", kids}});
}

// Runs the hitch through real trigger overlaps: the tractor is moved so that its hitch volume
// covers a target, and the physics reports the contact. The targets stand 30 units to either side,
// out of reach until a test moves the tractor.
class Hitching : public MechFixture {
 protected:
  void scene() {
    load(json{
        ground(), node("Tractors", {{"children", {tractor("Tractor0", 0)}}}),
        node("Farmer", {{"components", {{{"type", "TractorEntry"}, {"tractorArr", {"Tractors/Tractor0"}}}}}}),
        node("StandingTrolley", {{"tag", "static_trolly"},
                                 {"position", {30, 0, 0}},
                                 {"children",
                                  {node("AttachTrigger", {{"tag", "AttachTrigger"},
                                                          {"position", {0, 0.8, 0}},
                                                          {"components", {box(0.6f, 0.6f, 0.6f, true)}}})}}}),
        node("Stranger", {{"tag", "Untagged"}, {"position", {-30, 0.8, 0}}, {"components", {box(0.6f, 0.6f, 0.6f, true)}}}),
        node("Handbrake", {{"components", {{{"type", "HANDBREAK"}}}}})});
    // Set after loading, so that the tests can see whether the hitch clears it.
    General::isLookTrolly = true;
    frames(30);  // settles on the ground
  }
  eng::Object& t() { return obj("Tractors/Tractor0"); }
  bool kinematic(eng::Object& o) { return o.getComponent<eng::Rigidbody>()->isKinematic; }
  // Puts the hitch volume on the object at path.
  void backOnto(const std::string& path) {
    // The hitch volume is 2.4 behind the tractor's origin, so the origin goes 2.4 ahead of the
    // target: for a trigger at z 0 the tractor stands at z 2.4. This holds only while the tractor
    // faces +Z. Its own height is kept so that it stays settled, and the two frames give the
    // overlap time to be reported.
    eng::Vec3 p = obj(path).position();
    t().setPosition(eng::Vec3(p.x, t().position().y, p.z + 2.4f));
    frames(2);
  }
};

TEST_F(Hitching, OtherTagsChangeNothing) {
  scene();
  backOnto("Stranger");
  EXPECT_FALSE(t().child(5).activeSelf());
  EXPECT_FALSE(kinematic(t()));
  EXPECT_TRUE(General::isLookTrolly);
  EXPECT_TRUE(obj("Tractors/Tractor0/HitchVolume").activeSelf());
}

TEST_F(Hitching, HoldsTheTractorHalfASecondOfGameTimeThenTheTrolleyFollows) {
  scene();
  backOnto("StandingTrolley/AttachTrigger");
  for (int c : {4, 5, 6}) EXPECT_TRUE(t().child(c).activeSelf()) << c;
  // The two bodies swap roles at the hitch: the trolley becomes dynamic so that the joint can pull
  // it, while the tractor turns kinematic for the hold.
  EXPECT_FALSE(kinematic(t().child(5)));
  EXPECT_TRUE(kinematic(t()));
  EXPECT_FALSE(obj("StandingTrolley").activeSelf());
  EXPECT_FALSE(General::isLookTrolly);
  // Paused time does not count towards the hold.
  rt->setTimeScale(0);
  frames(60);
  rt->setTimeScale(1);
  // Counting the two frames in backOnto, at most about 0.43 s of the hold has passed here. The
  // 0.15 s that follow bring it to at least 0.55 s, so the two checks lie on either side of 0.5 s.
  seconds(0.4);
  EXPECT_TRUE(kinematic(t()));
  seconds(0.15);
  EXPECT_FALSE(kinematic(t()));
  EXPECT_FALSE(obj("Tractors/Tractor0/HitchVolume").activeSelf()) << "one hitch per level";

  // Driven forward, the trolley body comes along behind on its joint.
  eng::Vec3 trolley0 = t().child(5).position();
  // The velocity is set again before every frame so that the trolley's pull and the ground cannot
  // slow the tractor. 120 frames at 4 units per second make about 8 units, of which the trolley
  // must cover more than 6.
  for (int i = 0; i < 120; ++i) {
    t().getComponent<eng::Rigidbody>()->setVelocity(eng::Vec3(0, 0, 4));
    frames(1);
  }
  eng::Vec3 moved = t().child(5).position() - trolley0;
  EXPECT_GT(moved.z, 6.0f);
  // 4.4 is the trolley body's offset in the tractor's layout; the tolerance allows for play at the
  // joint.
  EXPECT_NEAR(glm::length(t().child(5).position() - t().position()), 4.4f, 0.6f);
}

TEST_F(Hitching, HandbrakeHoldsWhilePressedAndItsReleaseEndsTheHitchHoldEarly) {
  scene();
  auto& hb = comp<HANDBREAK>("Handbrake");
  // The first press and release are made without a trolley, to show the handbrake's plain effect
  // before it is mixed with the hitch hold.
  rt->callOperation(hb, "pointer_down", eng::ArgKind::None, 0, "");
  EXPECT_TRUE(kinematic(t()));
  rt->callOperation(hb, "pointer_up", eng::ArgKind::None, 0, "");
  EXPECT_FALSE(kinematic(t()));

  backOnto("StandingTrolley/AttachTrigger");
  EXPECT_TRUE(kinematic(t()));
  // Only about 0.13 s of the hold has passed, so a tractor that is free below cannot owe it to the
  // hold running out.
  seconds(0.1);
  rt->callOperation(hb, "pointer_down", eng::ArgKind::None, 0, "");
  rt->callOperation(hb, "pointer_up", eng::ArgKind::None, 0, "");
  EXPECT_FALSE(kinematic(t())) << "the released handbrake frees the tractor before the 0.5 s";
}

class Destination : public MechFixture {
 protected:
  // Env and level are set before the load so that the arrow finds them from its first frame.
  // cityCount shortens only the arrow's list of references; all ten city objects still exist.
  void scene(int env, int level, int cityCount = 10) {
    setPref("Env", env);
    General::CurrentLevel = level;
    json off = json::array(), city = json::array();
    // Seen from the arrow at the origin, every candidate lies in a different direction, so a wrong
    // choice cannot pass as the right one.
    for (int i = 0; i < 15; ++i) off.push_back(node("D" + std::to_string(i), {{"position", {float(i) * 10, 0, 50}}}));
    for (int i = 0; i < 10; ++i) city.push_back(node("C" + std::to_string(i), {{"position", {-50, 0, float(i) * 10}}}));
    json cityRefs = json::array();
    for (int i = 0; i < cityCount; ++i) cityRefs.push_back("DestCity/C" + std::to_string(i));
    load(json{node("DestOff", {{"children", off}}), node("DestCity", {{"children", city}}),
              node("SceneTarget", {{"position", {0, 0, -40}}}),
              node("Arrow", {{"position", {0, 0, 0}},
                             {"components",
                              {{{"type", "DirectionArrow"},
                                {"target", "SceneTarget"},
                                {"finalDest_OffRoad", "DestOff/*"},
                                {"finalDest_City", cityRefs}}}}})});
    frames(1);
  }
  // The dot product of two unit vectors is 1 only when they point the same way, so this checks
  // direction and not distance.
  void pointsAt(const std::string& path) {
    eng::Vec3 to = glm::normalize(obj(path).position() - obj("Arrow").position());
    EXPECT_NEAR(glm::dot(obj("Arrow").forward(), to), 1.0f, 1e-4) << path;
  }
};

TEST_F(Destination, ElementForTheLevelAndEnvironment) {
  scene(0, 3);
  pointsAt("DestOff/D3");
  scene(1, 17);
  pointsAt("DestCity/C2");
  // Level 17 needs index 2, as the call before shows, but a list of two ends at index 1.
  scene(1, 17, 2);
  pointsAt("SceneTarget");  // too short for level 17: the scene's target stays
}

// The arrow's visible part on the ground round its carrier: out ahead when
// the target is ahead, beside the carrier (never behind it, under the chase
// camera) when the target is behind, flat whatever the target's height.
TEST_F(MechFixture, GroundArrowLiesBesideTheCarrierAndFlat) {
  // minAlong is the cosine of the angle between the carrier's heading and the arrow's offset: 0.99
  // means almost straight ahead, 0 directly beside. The limit of -0.2 lets the arrow lie up to
  // about 101 degrees round, slightly past abreast but not behind.
  struct Case {
    float heading;     // the carrier's turn about +Y, degrees
    eng::Vec3 target;  // world
    float distance;    // expected distance of the arrow from the carrier, m
    float minAlong;    // least expected share of it along the carrier's heading
    const char* what;
  } cases[] = {
      {0, {5, 0, 50}, 7.5f, 0.99f, "ahead"},
      {0, {5, 40, 10}, 7.5f, 0.99f, "ahead and high up"},
      {0, {50, 0, 0}, 4.5f, -0.05f, "to the side"},
      {0, {5, 0, -50}, 4.5f, -0.2f, "straight behind"},
      {90, {-40, 0, 1}, 4.5f, -0.2f, "behind a turned carrier"},
  };
  // Each case replaces the scene. In the last one a turn of 90 degrees makes the carrier face +X,
  // so a target at x -40 is behind it; this shows that the placing follows the carrier's heading
  // and not the world axes.
  for (const Case& c : cases) {
    load(json{
        node("Target", {{"position", {c.target.x, c.target.y, c.target.z}}}),
        node("Carrier",
             {{"position", {5, 0.3, 0}},
              {"rotation", {0, c.heading, 0}},
              {"children",
               {node("Arrow",
                     {{"components", {{{"type", "DirectionArrow"}, {"target", "Target"}}}},
                      {"children",
                       {node("Shaft",
                             {{"position", {0, 0, 7.5}},
                              {"components",
                               {{{"type", "GroundArrow"}, {"ahead", 7.5}, {"aside", 4.5}, {"maxTurn", 100}}}}})}}})}}})});
    frames(2);
    const eng::Object& carrier = obj("Carrier");
    const eng::Object& shaft = obj("Carrier/Arrow/Shaft");
    eng::Vec3 off = shaft.position() - carrier.position();
    EXPECT_NEAR(off.y, 0.0f, 1e-4) << c.what << ": on the carrier's ground";
    EXPECT_NEAR(glm::length(off), c.distance, 1e-3) << c.what;
    EXPECT_GE(glm::dot(glm::normalize(off), carrier.forward()), c.minAlong) << c.what << ": not behind the carrier";
    eng::Vec3 f = shaft.forward();
    EXPECT_NEAR(f.y, 0.0f, 1e-4) << c.what << ": flat";
    eng::Vec3 to = c.target - shaft.position();
    // The arrow stays flat, so only the horizontal direction can be compared. For the target at
    // height 40, 2.5 units ahead of the shaft, the full direction is nearly vertical and its dot
    // product with a flat arrow would be only about 0.06.
    to.y = 0;
    EXPECT_GT(glm::dot(f, glm::normalize(to)), 0.85f) << c.what << ": points at the target";
  }
}

class ParkingZone : public MechFixture {
 protected:
  // The zone is 6 wide round x 0 and the movers wait at x 20, 30 and 40, so none is inside until
  // place() puts it there.
  void scene(float parkTime) {
    load(json{
        node("HUD", {{"components", {{{"type", "Canvas"}}}},
                     {"children",
                      {node("ParkPanel",
                            {{"active", false}, {"children", {node("Bar", {{"components", {{{"type", "Image"}}}}})}}})}}}),
        node("Zone",
             {{"position", {0, 1, 0}},
              {"components",
               {{{"type", "Parking"}, {"parkingBar", "HUD/ParkPanel/Bar"}, {"parkTime", parkTime}}, box(6, 2, 6, true)}}}),
        mover("Car", "tractor", 20), mover("Body(Clone)", "Untagged", 30), mover("Cart", "Untagged", 40)});
    frames(1);
  }
  // Kinematic, so a mover stays exactly where it is placed, neither falling nor being pushed.
  static json mover(const std::string& name, const std::string& tag, float x) {
    return node(name, {{"tag", tag},
                       {"position", {x, 1, 0}},
                       {"components", {{{"type", "Rigidbody"}, {"isKinematic", true}}, box(1, 1, 1, false)}}});
  }
  void place(const std::string& who, float x) { obj(who).setPosition(eng::Vec3(x, 1, 0)); }
  Parking& zone() { return comp<Parking>("Zone"); }
  float bar() { return comp<eng::Image>("HUD/ParkPanel/Bar").fillAmount; }
  bool panel() { return obj("HUD/ParkPanel").activeSelf(); }
};

TEST_F(ParkingZone, TimeAddsUpAcrossVisitsAndWinsOnce) {
  scene(5);
  place("Car", 0);
  seconds(3);
  EXPECT_TRUE(panel());
  place("Car", 20);
  frames(2);
  EXPECT_FALSE(panel());
  EXPECT_FALSE(zone().parkFlag);
  // 3 of 5 seconds is 0.6. The tolerance of 0.02 equals 0.1 s, or 6 frames, which absorbs the
  // frames needed to notice entering and leaving.
  EXPECT_NEAR(bar(), 0.6f, 0.02f);
  seconds(2);
  EXPECT_NEAR(bar(), 0.6f, 0.02f) << "the count pauses outside";
  EXPECT_EQ(successes(), 0);
  place("Car", 0);
  // 3 s and 1.9 s make about 4.9 s inside, just short of the 5 s needed.
  seconds(1.9);
  EXPECT_EQ(successes(), 0);
  seconds(1.3);  // 5 s inside reached, then the success panel 1 s later
  EXPECT_EQ(successes(), 1);
  // Time must run at normal speed for the next 2 s to count as a stay; at scale 0 the check for a
  // second report would prove nothing.
  rt->setTimeScale(1);
  seconds(2);
  EXPECT_EQ(successes(), 1) << "staying on reports nothing more";
}

TEST_F(ParkingZone, BothKindsOfColliderParkAndEveryColliderIsLogged) {
  // A stay of 100 s cannot be completed here, so no success interferes with the flag. Each
  // collider is taken out before the next goes in, so the flag always speaks for one of them
  // alone.
  scene(100);
  place("Body(Clone)", 0);
  frames(2);
  EXPECT_TRUE(zone().parkFlag) << "named Body(Clone), not tagged";
  place("Body(Clone)", 30);
  frames(2);
  EXPECT_FALSE(zone().parkFlag);
  place("Car", 0);
  frames(2);
  EXPECT_TRUE(zone().parkFlag) << "tagged tractor, another name";
  place("Car", 20);
  frames(2);
  place("Cart", 0);
  frames(2);
  EXPECT_FALSE(zone().parkFlag) << "neither name nor tag";
  EXPECT_FALSE(panel());
  auto log = rt->log().all();
  // The zone logs a name and then a tag as separate lines, so a pair counts only when the two are
  // adjacent. Writing the bound as i + 1 < size also keeps an empty log from wrapping the unsigned
  // index.
  auto pairAt = [&](const std::string& name, const std::string& tag) {
    int n = 0;
    for (size_t i = 0; i + 1 < log.size(); ++i) n += log[i] == name && log[i + 1] == tag;
    return n;
  };
  EXPECT_EQ(pairAt("Body(Clone)", "Untagged"), 1);
  EXPECT_EQ(pairAt("Car", "tractor"), 1);
  EXPECT_EQ(pairAt("Cart", "Untagged"), 1);
}

TEST_F(ParkingZone, NoStayToMakeShowsAFullBarAndWinsAtTheFirstStep) {
  // With a stay of zero there is no share of time to show, so the bar is expected full at once.
  // The 1.1 s below cover the 1 s between the success report and its panel step.
  scene(0);
  place("Car", 0);
  frames(2);
  EXPECT_FLOAT_EQ(bar(), 1.0f);
  seconds(1.1);
  EXPECT_EQ(successes(), 1);
}

}  // namespace
}  // namespace furrow::test
