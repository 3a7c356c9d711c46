// Level setup: the banner, the sky, the tractor on its marker, the shared
// trolley variants, the environment copy, the typed objective and the arrow.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Text.h"
#include "game/level/UIScript.h"
#include "tests/game/support/PlayScript.h"

namespace furrow::test {
namespace {

const std::string kBanner = "GameCanvas/LevelBanner";

TEST(LevelSetup, BannerCountsEachEnvironmentFromOneAndHidesAfterOnePointTwoSeconds) {
  struct Case {
    int level;
    const char* text;
  } cases[] = {{0, "LEVEL NO. 1"}, {14, "LEVEL NO. 15"}, {15, "LEVEL NO. 1"}, {24, "LEVEL NO. 10"}};
  for (auto& c : cases) {
    PlayScript p(PlayScript::emptyLevels());
    p.loadGamePlay(c.level);
    EXPECT_EQ(p.text(kBanner), c.text) << "level " << c.level;
    EXPECT_TRUE(p.active(kBanner));
    p.frames(68);  // 1.15 s after the scene started
    EXPECT_TRUE(p.active(kBanner)) << "level " << c.level;
    p.frames(4);  // 1.22 s
    EXPECT_FALSE(p.active(kBanner)) << "level " << c.level;
  }
}

TEST(LevelSetup, SkyByDayNightAndOtherValues) {
  struct Case {
    int index;
    bool setByGame;
    eng::Skybox sky;
  } cases[] = {{0, true, eng::Skybox::day()}, {1, true, eng::Skybox::night()}, {2, false, eng::Skybox::day()}};
  for (auto& c : cases) {
    PlayScript p(PlayScript::emptyLevels());
    p.loadGamePlay(4, 0, -1, c.index);
    auto& settings = eng::RenderSettings::of(p.rt());
    EXPECT_EQ(settings.skyboxSetByGame(), c.setByGame) << "index " << c.index;
    // Night play takes the scene's own night sky (a brighter moon than the preset).
    const eng::Skybox expected = c.index == 1 ? UIScript::instance->nightSkyBox : c.sky;
    EXPECT_EQ(settings.skybox(), expected) << "index " << c.index;
    if (c.index == 1) {
      EXPECT_TRUE(settings.skybox().stars);
    }
    EXPECT_TRUE(p.logged("Val =" + std::to_string(c.index)));
  }
}

TEST(LevelSetup, EachTractorStandsOnTheMarkerAtItsOwnHeight) {
  // A marker raised to 1 m: tractors 0 and 1 stand at 1.0, tractor 2 at 1.53, tractor 3 at 1.41.
  PlayScript::Setup raise = PlayScript::emptyLevels();
  raise.patchGamePlay = [](nlohmann::json& j) {
    for (auto& o : j["objects"])
      if (o.value("prefab", "") == "levels/TractorPositions") o["override"]["#6"]["position"] = {12.5, 1.0, -7.0};
  };
  const float heights[] = {1.0f, 1.0f, 1.53f, 1.41f};
  for (int v = 0; v < 4; ++v) {
    PlayScript p(raise);
    p.setStatic("General.CurrentLevel", "6");
    p.prefs("SelectedVehicle", v);
    p.run("load GamePlay");  // read before any physics step moves it
    eng::Object& t = UIScript::instance->tractorArr[static_cast<size_t>(v)].get();
    EXPECT_TRUE(t.activeSelf());
    EXPECT_FLOAT_EQ(t.localPosition().x, 12.5f) << "tractor " << v;
    EXPECT_NEAR(t.localPosition().y, heights[v], 1e-5) << "tractor " << v;
    EXPECT_FLOAT_EQ(t.localPosition().z, -7.0f) << "tractor " << v;
    for (int other = 0; other < 4; ++other)
      if (other != v) {
        EXPECT_FALSE(UIScript::instance->tractorArr[static_cast<size_t>(other)]->activeSelf());
      }
  }
}

TEST(LevelSetup, LevelsThreeThirteenAndTwentyThreeShareTrolleyVariantThree) {
  for (int level : {3, 13, 23}) {
    PlayScript p(PlayScript::emptyLevels());
    p.loadGamePlay(level, 1);
    for (int i = 0; i < 10; ++i) {
      EXPECT_EQ(p.value("get StandingTrolley/#" + std::to_string(i) + " active"), i == 3 ? "true" : "false")
          << "level " << level << " variant " << i;
      EXPECT_EQ(p.value("get Tractors/Tractor1/AttachedTrolley/#" + std::to_string(i + 4) + " active"),
                i == 3 ? "true" : "false")
          << "level " << level << " variant " << i;
    }
    EXPECT_EQ(p.value("get Tractors/Tractor1/AttachedTrolley active"), "false");  // the group waits for hitching
    EXPECT_EQ(p.value("get LevelsParent/Level" + std::string(level < 10 ? "0" : "") + std::to_string(level) + " active"),
              "true");
  }
}

TEST(LevelSetup, EnvironmentCopyAndWalkingObject) {
  for (int env : {0, 1}) {
    PlayScript p(PlayScript::emptyLevels());
    p.loadGamePlay(env == 0 ? 2 : 17);
    std::string copy = env == 0 ? "Environment_OffRoad(Clone)" : "Environment_City(Clone)";
    std::string other = env == 0 ? "Environment_City(Clone)" : "Environment_OffRoad(Clone)";
    EXPECT_TRUE(p.active(copy)) << "env " << env;
    EXPECT_EQ(p.run("get " + other, true).rfind("error:", 0), 0u) << "env " << env;
    EXPECT_EQ(p.active("WalkingObject"), env == 0);
    EXPECT_EQ(p.timeScale(), 1.0);
  }
}

TEST(LevelSetup, FarmerOnItsMarkerAndTractorFrozenHalfASecondLater) {
  PlayScript p(PlayScript::emptyLevels());
  p.setStatic("General.CurrentLevel", "8");
  p.prefs("SelectedVehicle", 3);
  p.run("load GamePlay");
  EXPECT_EQ(p.value("get Farmer position"), p.value("get FarmerPositions/FarmerStart08 position"));
  p.frames(29);
  EXPECT_EQ(p.value("get Tractors/Tractor3 Rigidbody.isKinematic"), "false");
  p.frames(2);
  EXPECT_EQ(p.value("get Tractors/Tractor3 Rigidbody.isKinematic"), "true");
}

// The objective typed with letterPause 0.05 s (three frames): a table of objectives.
TEST(LevelSetup, ObjectiveTicksAndOkUnlockTime) {
  struct Case {
    std::string objective;
    int units;
  } cases[] = {{"Plough field", 12}, {"", 0}};
  for (auto& c : cases) {
    PlayScript p(PlayScript::emptyLevels());
    p.setStatic("General.CurrentLevel", "5");
    p.run("load GamePlay");
    UIScript& ui = UIScript::instance.get();
    ui.objTextArray[5] = c.objective;
    ui.letterPause = 0.05f;
    p.frames(1);  // first frame: the objective moves into message, the text empties
    EXPECT_EQ(ui.message, c.objective);
    EXPECT_EQ(p.text("GameCanvas/ObjectivePanel/Card/ObjectiveText"), "");
    const std::string ok = "GameCanvas/ObjectivePanel/Card/OkButton";
    EXPECT_EQ(p.value("interactable " + ok), "false");
    p.callController("ShowObjective");
    EXPECT_TRUE(p.active("GameCanvas/ObjectivePanel"));
    if (c.units == 0) {
      EXPECT_EQ(p.value("interactable " + ok), "true") << "an empty objective unlocks OK at once";
      continue;
    }
    // One character and one tick per step (a tick starts its clip over: it
    // plays again, or its play time drops); OK unlocks after the wait that
    // follows the last.
    EXPECT_EQ(ui.textComp->text, "P");
    EXPECT_TRUE(ui.tictic->isPlaying());
    int ticks = 1;
    double last = ui.tictic->time();
    bool wasPlaying = true;
    for (int n = 2; n <= c.units; ++n) {
      for (int f = 0; f < 3; ++f) {
        p.frames(1);
        double now = ui.tictic->time();
        bool playing = ui.tictic->isPlaying();
        if (playing && (!wasPlaying || now < last)) ++ticks;
        last = now;
        wasPlaying = playing;
      }
      EXPECT_EQ(ui.textComp->text.size(), static_cast<size_t>(n));
    }
    EXPECT_EQ(ticks, c.units);
    EXPECT_EQ(ui.textComp->text, c.objective);
    EXPECT_EQ(p.value("interactable " + ok), "false");
    p.frames(3);  // 12 waits of 0.05 s after ShowObjective
    EXPECT_EQ(p.value("interactable " + ok), "true");
    p.click(ok);
    EXPECT_FALSE(p.active("GameCanvas/ObjectivePanel"));
    EXPECT_EQ(p.value("get AudioSource AudioSource.enabled"), "true");
  }
}

TEST(LevelSetup, ArrowOfTheSelectedTractorFacesTheStandingTrolley) {
  PlayScript p(PlayScript::emptyLevels());
  p.setStatic("General.isLookTrolly", "false");
  p.loadGamePlay(4, 2);
  p.frames(2);
  EXPECT_FALSE(p.active("Tractors/Tractor2/Arrow"));
  p.setStatic("General.isLookTrolly", "true");
  p.frames(1);
  ASSERT_TRUE(p.active("Tractors/Tractor2/Arrow"));
  eng::Object& arrow = UIScript::instance->arrowOfTractor[2].get();
  eng::Vec3 toTrolley = glm::normalize(p.rt().findWithTag("static_trolly")->position() - arrow.position());
  EXPECT_GT(glm::dot(arrow.forward(), toTrolley), 0.999f);
  EXPECT_FALSE(UIScript::instance->arrowOfTractor[0]->activeSelf());  // other tractors' arrows untouched
  p.setStatic("General.isLookTrolly", "false");
}

}  // namespace
}  // namespace furrow::test

namespace furrow::test {
namespace {

// Every level index builds with a tractor, without a fault in the log, and
// the scene holds that level's objects only: the other level roots keep
// their names and places under LevelsParent but stay empty.
TEST(LevelSetup, EveryLevelBuildsAndOnlyItsOwnObjects) {
  PlayScript p;
  for (int level = 0; level < 25; ++level) {
    p.loadGamePlay(level, level % 4);
    p.frames(2);
    for (auto& line : p.log()) EXPECT_EQ(line.find("UIScript."), std::string::npos) << "level " << level << ": " << line;
    EXPECT_EQ(p.getStatic("UIScript.instance"), "Controller (UIScript)");
    EXPECT_TRUE(p.active("LevelsParent/Level" + std::string(level < 10 ? "0" : "") + std::to_string(level)));
    EXPECT_TRUE(p.active("Tractors/Tractor" + std::to_string(level % 4)));
    eng::Object* parent = p.rt().find("LevelsParent");
    ASSERT_NE(parent, nullptr);
    ASSERT_EQ(parent->childCount(), 25u);
    for (int i = 0; i < 25; ++i) {
      eng::Object& root = parent->child(static_cast<size_t>(i));
      EXPECT_EQ(root.name, std::string(i < 10 ? "Level0" : "Level") + std::to_string(i));
      EXPECT_EQ(root.activeSelf(), i == level) << "level " << level << ", root " << i;
      if (i == level) EXPECT_GT(root.childCount(), 0u) << "level " << level;
      else EXPECT_TRUE(root.children().empty() && root.components().empty()) << "level " << level << ", root " << i;
    }
  }
}

}  // namespace
}  // namespace furrow::test
