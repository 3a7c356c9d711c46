// The Animator: states chosen by bool parameters, property tracks, timed
// events called once per play, replays on activation, content errors and
// the console commands.
#include <memory>

#include <gtest/gtest.h>

#include "engine/animation/AnimationTypes.h"
#include "engine/animation/Animator.h"
#include "engine/core/Codec.h"
#include "engine/core/Console.h"
#include "engine/core/Content.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Runtime.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTypes.h"
#include "tests/support/EngineRuntime.h"
#include "tests/support/SceneHelpers.h"

namespace {

using eng::Animator;

// Stands in for the boarding fade's panel script: its event hides the panel.
class FadeEnd : public eng::Component {
 public:
  int calls = 0;
  int ticks = 0;
  // Switches off its own object while the Animator is still working through the events of that
  // moment, which is the case the fade test needs.
  void CallEnterFunction() {
    ++calls;
    object().setActive(false);
  }
  void Tick() { ++ticks; }
  // Adds to the same counter as Tick, so one number shows both: a Tick and a Count of 10 make 11.
  void Count(int n) { ticks += n; }
};

class AnimatorTest : public ::testing::Test {
 protected:
  // The UI and animation types and FadeEnd must be registered before a test loads content that
  // names them. Each op name here is what an event's "op" refers to.
  AnimatorTest() {
    eng::installUi(rt);
    eng::installAnimation(rt);
    rt.types()
        .add<FadeEnd>("FadeEnd")
        .op("CallEnterFunction", &FadeEnd::CallEnterFunction)
        .op("Tick", &FadeEnd::Tick)
        .op("Count", &FadeEnd::Count);
  }
  void load(const std::string& objects) { furrow::test::loadObjects(rt, objects); }
  eng::Object& at(const std::string& path) { return furrow::test::objectAt(rt, path); }
  Animator& anim(const std::string& path) { return *at(path).getComponent<Animator>(); }
  // The answer is -1 when the object has no CanvasGroup, which no alpha key here uses. The scenes
  // list no CanvasGroup themselves, so an expected 0 also shows that the group exists.
  float alpha(const std::string& path) {
    auto* g = at(path).getComponent<eng::CanvasGroup>();
    return g ? g->alpha.get() : -1.0f;
  }
  // Runs whole frames of 1/60 s, rounded to the nearest: 0.45 s is 27 frames and 0.1 s is 6.
  void seconds(double s) {
    for (int n = static_cast<int>(s * 60 + 0.5); n > 0; --n) rt.frame(1.0 / 60);
  }
  std::string cmd(const std::string& line) { return rt.console().run(line); }

  // Must stay declared above rt, which is bound to the runtime it owns.
  std::unique_ptr<eng::Runtime> made = furrow::test::makeEngineRuntime();
  eng::Runtime& rt = *made;
};

// Show can be entered only from Hidden and only while disablePanel is false, whereas Hide can be
// entered from any state. With both bools true the panel therefore ends in Hide and has no way
// back to Show.
const char* kPrivacy = R"([{"name": "Privacy", "components": [{"type": "RectTransform"}, {"type": "Animator", "controller": {
    "parameters": ["enablePanel", "disablePanel"],
    "states": [
      {"name": "Hidden", "tracks": [{"property": "alpha", "keys": [[0, 0]]}, {"property": "scale", "target": "Box", "keys": [[0, 0.5]]}]},
      {"name": "Show", "tracks": [{"property": "alpha", "keys": [[0, 0], [0.4, 1]]},
                                  {"property": "scale", "target": "Box", "keys": [[0, 0.5], [0.4, 1]]},
                                  {"property": "position", "keys": [[0, [0, -100]], [0.4, [0, 0]]]}]},
      {"name": "Hide", "tracks": [{"property": "alpha", "keys": [[0, 1], [0.3, 0]]}]}],
    "transitions": [
      {"from": "Hidden", "to": "Show", "when": {"enablePanel": true, "disablePanel": false}},
      {"from": "*", "to": "Hide", "when": {"disablePanel": true}}]}}],
  "children": [{"name": "Box"}]}])";

TEST_F(AnimatorTest, BoolParametersSwitchStatesAndTracksMoveTheirTargets) {
  load(kPrivacy);
  Animator& a = anim("Privacy");
  EXPECT_EQ(a.stateName(), "Hidden");
  EXPECT_FLOAT_EQ(alpha("Privacy"), 0.0f);  // the first pose shows at once
  EXPECT_FLOAT_EQ(at("Privacy/Box").localScale().x, 0.5f);
  seconds(1);
  EXPECT_EQ(a.stateName(), "Hidden");

  a.setBool("enablePanel", true);
  // Half of the 0.4 s tracks: alpha is near 0.5 and the offset near -50. One frame moves them by
  // about 0.042 and 4.2, so the tolerances allow for a single frame's difference.
  seconds(0.2);
  EXPECT_EQ(a.stateName(), "Show");
  EXPECT_NEAR(alpha("Privacy"), 0.5f, 0.05f);
  EXPECT_NEAR(at("Privacy").getComponent<eng::RectTransform>()->offset.y, -50, 5);  // anchored offset, not 3D position
  seconds(0.5);
  EXPECT_FLOAT_EQ(alpha("Privacy"), 1.0f);
  // The scale keys hold one number, which has to reach all the axes; x was checked in the first
  // pose, y and z here.
  EXPECT_FLOAT_EQ(at("Privacy/Box").localScale().y, 1.0f);
  EXPECT_FLOAT_EQ(at("Privacy/Box").localScale().z, 1.0f);

  a.setBool("disablePanel", true);  // "enablePanel" stays true
  seconds(1);
  EXPECT_EQ(a.stateName(), "Hide");  // and does not go back to Show
  EXPECT_FLOAT_EQ(alpha("Privacy"), 0.0f);
  EXPECT_TRUE(a.getBool("enablePanel"));

  // An unknown name is logged and does not throw, unlike the console's setbool, which answers with
  // an error.
  a.setBool("noSuchBool", true);
  EXPECT_TRUE(rt.log().contains("Animator on Privacy: no parameter 'noSuchBool'"));
}

TEST_F(AnimatorTest, ConsoleReadsAndSetsTheBools) {
  load(kPrivacy);
  EXPECT_EQ(cmd("anim Privacy"), "state Hidden 0\nenablePanel false\ndisablePanel false\nok\n");
  EXPECT_EQ(cmd("setbool Privacy enablePanel true"), "ok\n");
  EXPECT_EQ(cmd("getbool Privacy enablePanel"), "true\nok\n");
  // Setting the bool does not have to switch the state at once; the transition is checked after
  // some frames have run.
  seconds(0.1);
  EXPECT_EQ(anim("Privacy").stateName(), "Show");
  // rfind with position 0 matches only at the start, so the answer must begin with "error:".
  EXPECT_EQ(cmd("setbool Privacy nope true").rfind("error:", 0), 0u);
  EXPECT_EQ(cmd("setbool Privacy enablePanel maybe").rfind("error:", 0), 0u);
  // Box exists but has no Animator of its own; its parent's is not used for it.
  EXPECT_EQ(cmd("getbool Privacy/Box enablePanel").rfind("error:", 0), 0u);
  EXPECT_EQ(cmd("play Privacy Hide"), "ok\n");
  // No frame has run since the command: play enters the state directly, without waiting for a
  // transition.
  EXPECT_EQ(anim("Privacy").stateName(), "Hide");
  EXPECT_EQ(cmd("play Privacy Nowhere").rfind("error:", 0), 0u);
}

// The boarding fade: plays when its panel is shown, and its event at 0.5 s
// calls the panel's operation, which hides the panel.
const char* kFade = R"([{"name": "Dim", "active": false, "components": [
    {"type": "FadeEnd"},
    {"type": "Animator", "controller": {"states": [{"name": "Fade", "duration": 1,
       "tracks": [{"property": "alpha", "keys": [[0, 0], [0.5, 1]]}],
       "events": [{"time": 0.5, "component": "FadeEnd", "op": "CallEnterFunction"},
                  {"time": 0.5, "op": "Tick"}]}]}}]}])";

TEST_F(AnimatorTest, TimedEventCallsItsOperationOncePerPlay) {
  load(kFade);
  FadeEnd& f = *at("Dim").getComponent<FadeEnd>();
  seconds(1);
  EXPECT_EQ(f.calls, 0);  // inactive: nothing plays

  at("Dim").setActive(true);
  // Activation alone applies the first pose, before any frame, so the panel cannot flash up at
  // full alpha.
  EXPECT_FLOAT_EQ(alpha("Dim"), 0.0f);
  // 27 frames end just short of the event at 0.5 s, which is frame 30; the 6 frames that follow
  // carry the play past it.
  seconds(0.45);
  EXPECT_EQ(f.calls, 0);
  seconds(0.1);
  EXPECT_EQ(f.calls, 1);
  EXPECT_FALSE(at("Dim").activeSelf());
  // The operation switched the panel off: the second event of the same
  // moment waits for the next play instead of running on a hidden panel.
  EXPECT_EQ(f.ticks, 0);

  // Shown again (the same panel used twice): the fade replays from its start.
  at("Dim").setActive(true);
  EXPECT_EQ(anim("Dim").stateTime(), 0);
  seconds(0.6);
  EXPECT_EQ(f.calls, 2);
  EXPECT_EQ(f.ticks, 0);
}

TEST_F(AnimatorTest, EventsFireOncePerPlayEvenWhenNothingStopsTheState) {
  load(R"([{"name": "A", "components": [{"type": "FadeEnd"}, {"type": "Animator", "controller": {"states": [
      {"name": "Once", "events": [{"time": 0, "op": "Tick"}, {"time": 0.25, "op": "Count", "arg": 10}]},
      {"name": "Loop", "loop": true, "duration": 0.5, "events": [{"time": 0.25, "op": "Tick"}]}]}}]}])");
  FadeEnd& f = *at("A").getComponent<FadeEnd>();
  seconds(2);
  EXPECT_EQ(f.ticks, 11);  // the 0 s event and the int event, once each
  // play starts the looping state by hand, since the controller has no transitions.
  ASSERT_TRUE(anim("A").play("Loop"));
  // Four cycles of 0.5 s, with events at 0.25, 0.75, 1.25 and 1.75 s. None falls near the end of
  // the run, so a frame more or less does not change the count.
  seconds(2);
  EXPECT_EQ(f.ticks, 11 + 4);  // once a cycle
}

TEST_F(AnimatorTest, AutoPlayOffResumesInsteadOfStartingOver) {
  load(kFade);
  // Set while the object is still inactive, so that it already holds at the first activation. The
  // state still advances with autoPlay off; what changes is that activation no longer rewinds it.
  anim("Dim").autoPlay = false;
  at("Dim").setActive(true);
  seconds(0.25);
  at("Dim").setActive(false);
  at("Dim").setActive(true);
  // A replay would read 0 here, as in the fade test above.
  EXPECT_NEAR(anim("Dim").stateTime(), 0.25, 1e-6);
}

// Each controller has one mistake, and the load must throw with a message that holds the fragment
// beside it and the name of the content file.
TEST_F(AnimatorTest, BadControllersFailTheLoadAndSayWhere) {
  struct Case {
    const char* controller;
    const char* says;
  };
  const std::vector<Case> cases = {
      {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B", "afterEnd": true}]})", "no state 'B'"},
      {R"({"states": [{"name": "A"}], "transitions": [{"to": "A", "when": {"go": true}}]})", "no parameter 'go'"},
      {R"({"states": [{"name": "A", "events": [{"time": 1, "component": "FadeEnd", "op": "Fly"}]}]})", "no operation 'Fly'"},
      {R"({"states": [{"name": "A", "events": [{"time": 1, "component": "FadeEnd", "op": "Count"}]}]})", "takes an int"},
      {R"({"states": [{"name": "A", "tracks": [{"property": "colour", "keys": [[0, 1]]}]}]})", "unknown property 'colour'"},
      {R"({"states": [{"name": "A", "tracks": [{"property": "alpha", "keys": [[1, 1], [0, 0]]}]}]})", "time order"},
      {R"({"states": [{"name": "A", "loop": true}]})", "duration above 0"},
      {R"({"states": [{"name": "A"}], "entry": "B"})", "no state 'B'"},
  };
  for (auto& c : cases) {
    try {
      load(std::string(R"([{"name": "X", "components": [{"type": "Animator", "controller": )") + c.controller + "}]}]");
      // Reached only if load returns. It records the failure without leaving the loop, so the
      // remaining cases still run.
      ADD_FAILURE() << "loaded: " << c.controller;
    } catch (const std::exception& e) {
      std::string w = e.what();
      EXPECT_NE(w.find(c.says), std::string::npos) << w;
      EXPECT_NE(w.find("test.json"), std::string::npos) << w;
    }
  }
}

TEST_F(AnimatorTest, PositionTrackMovesAPlainObjectLocally) {
  load(R"([{"name": "P", "position": [1, 2, 3], "components": [{"type": "Animator", "controller": {"states": [
      {"name": "Bob", "tracks": [{"property": "position", "curve": "smooth", "keys": [[0, [0, 0, 0]], [1, [0, 2, 0]]]},
                                 {"property": "active", "target": "Light", "keys": [[0, 1], [0.5, 0]]}]}]}}],
      "children": [{"name": "Light"}]}])");
  // The track replaces the authored position (1, 2, 3) and is not added to it, and it does so on
  // load, before any frame.
  EXPECT_EQ(at("P").localPosition(), eng::Vec3(0, 0, 0));
  seconds(0.5);
  // Smoothstep at 0.5 is 3 * 0.25 - 2 * 0.125 = 0.5, so y is half of 2.
  EXPECT_NEAR(at("P").localPosition().y, 1.0f, 0.05f);  // smoothstep passes the middle at half time
  EXPECT_FALSE(at("P/Light").activeSelf());
  seconds(1);
  // 1.5 s have run, past the last key at 1 s; a state that does not loop holds its last value.
  EXPECT_FLOAT_EQ(at("P").localPosition().y, 2.0f);
}

}  // namespace
