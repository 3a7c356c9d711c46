// Scale and position tweens: playing when enabled, delay, styles, time
// scale, and stopping when the component is destroyed.
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/Codec.h"
#include "engine/core/Content.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Runtime.h"
#include "engine/platform/HeadlessPlatform.h"
#include "tests/support/EngineRuntime.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTypes.h"
#include "kits/tween/PositionTween.h"
#include "kits/tween/ScaleTween.h"
#include "kits/tween/TweenTypes.h"
#include "tests/support/SceneHelpers.h"

namespace {

using eng::Vec3;

class TweenTest : public ::testing::Test {
 protected:
  TweenTest() {
    eng::registerUiTypes(rt.types());
    kit::registerTweenTypes(rt.types());
  }
  void load(const std::string& objects) { furrow::test::loadObjects(rt, objects); }
  eng::Object& at(const std::string& path) { return furrow::test::objectAt(rt, path); }
  void seconds(double s) {
    for (int n = static_cast<int>(s * 60 + 0.5); n > 0; --n) rt.frame(1.0 / 60);
  }
  std::unique_ptr<eng::Runtime> rtp = furrow::test::makeEngineRuntime();
  eng::Runtime& rt = *rtp;
};

TEST_F(TweenTest, ScaleTweenPlaysWhenEnabledAfterItsDelay) {
  // A worked patch's plant: the tween waits disabled until the patch is worked.
  load(R"([{"name": "Patch", "children": [{"name": "Plant", "scale": [0.2, 0.2, 0.2], "components": [
      {"type": "ScaleTween", "enabled": false, "from": [0, 0, 0], "to": [1, 2, 1], "duration": 1, "delay": 0.5}]}]}])");
  eng::Object& plant = at("Patch/Plant");
  auto& tw = *plant.getComponent<kit::ScaleTween>();
  seconds(1);
  EXPECT_EQ(plant.localScale(), Vec3(0.2f));  // disabled: untouched

  tw.setEnabled(true);
  EXPECT_EQ(plant.localScale(), Vec3(0));  // the start pose at once
  seconds(0.4);
  EXPECT_EQ(plant.localScale(), Vec3(0));  // still in the delay
  seconds(0.6);                            // half way through the run
  EXPECT_NEAR(plant.localScale().y, 1.0f, 0.05f);
  EXPECT_NEAR(plant.localScale().x, 0.5f, 0.05f);
  seconds(1);
  EXPECT_EQ(plant.localScale(), Vec3(1, 2, 1));
  EXPECT_FALSE(tw.playing());
  seconds(1);
  EXPECT_EQ(plant.localScale(), Vec3(1, 2, 1));  // holds its end

  // Enabled again: it plays again from the start.
  tw.setEnabled(false);
  tw.setEnabled(true);
  EXPECT_TRUE(tw.playing());
  EXPECT_EQ(plant.localScale(), Vec3(0));
}

TEST_F(TweenTest, StylesAndTimeScale) {
  load(
      R"([{"name": "Ping", "components": [{"type": "PositionTween", "from": [0, 0, 0], "to": [10, 0, 0], "duration": 1, "style": "pingpong"}]},
           {"name": "Loop", "components": [{"type": "PositionTween", "from": [0, 0, 0], "to": [10, 0, 0], "duration": 1, "style": "loop"}]},
           {"name": "Real", "components": [{"type": "ScaleTween", "to": [2, 2, 2], "duration": 1, "ignoreTimeScale": true}]}])");
  struct Sample {
    double at;  // seconds since the start
    float ping, loop;
  };
  const std::vector<Sample> samples = {
      {0.25, 2.5f, 2.5f}, {0.75, 7.5f, 7.5f}, {1.25, 7.5f, 2.5f}, {1.75, 2.5f, 7.5f}, {2.5, 5.0f, 5.0f}};
  double now = 0;
  for (auto& s : samples) {
    seconds(s.at - now);
    now = s.at;
    SCOPED_TRACE(s.at);
    EXPECT_NEAR(at("Ping").localPosition().x, s.ping, 0.2f);
    EXPECT_NEAR(at("Loop").localPosition().x, s.loop, 0.2f);
  }
  // Paused game: game-time tweens stand still, a real-time one goes on.
  rt.setTimeScale(0);
  float ping = at("Ping").localPosition().x;
  at("Real").getComponent<kit::ScaleTween>()->Play();
  seconds(0.5);
  EXPECT_FLOAT_EQ(at("Ping").localPosition().x, ping);
  EXPECT_NEAR(at("Real").localScale().x, 0.5f * 2, 0.05f);  // from 0 to 2, half way
}

TEST_F(TweenTest, DestroyingThePositionTweenStopsItAndKeepsTheObject) {
  load(R"([{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Hand", "components": [{"type": "RectTransform"},
        {"type": "PositionTween", "from": [0, 0, 0], "to": [0, 40, 0], "duration": 0.5, "style": "pingpong"}]}]}])");
  eng::Object& hand = at("Canvas/Hand");
  auto* rect = hand.getComponent<eng::RectTransform>();
  seconds(0.25);
  EXPECT_NEAR(rect->offset.y, 20, 1.0f);  // a UI element moves by its anchored offset
  EXPECT_EQ(hand.localPosition(), Vec3(0));

  // What the garage's OnDisableTween does: the first position tween in the scene goes.
  auto* tw = rt.findObjectOfType<kit::PositionTween>();
  ASSERT_NE(tw, nullptr);
  rt.destroy(*tw);
  float y = rect->offset.y;
  seconds(1);
  EXPECT_FLOAT_EQ(rect->offset.y, y);
  EXPECT_EQ(hand.getComponent<kit::PositionTween>(), nullptr);
  EXPECT_TRUE(hand.activeInHierarchy());
  EXPECT_EQ(rt.findObjectOfType<kit::PositionTween>(), nullptr);
}

TEST_F(TweenTest, ZeroDurationJumpsToTheEnd) {
  load(
      R"([{"name": "Pop", "components": [{"type": "ScaleTween", "from": [0, 0, 0], "to": [3, 3, 3], "duration": 0, "style": "loop"}]}])");
  seconds(0.1);
  EXPECT_EQ(at("Pop").localScale(), Vec3(3));
}

TEST_F(TweenTest, UnknownStyleFailsTheLoad) {
  try {
    load(R"([{"name": "X", "components": [{"type": "PositionTween", "style": "bounce"}]}])");
    FAIL() << "loaded";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("bounce"), std::string::npos) << e.what();
  }
}

}  // namespace
