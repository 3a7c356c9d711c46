// Pause, resume, settings, the four leave buttons and the asynchronous loader.
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/ui/Image.h"
#include "game/level/UIScript.h"
#include "tests/game/support/PlayScript.h"

namespace furrow::test {
namespace {

bool audioPaused(PlayScript& p) { return p.run("audio").find("pause on") != std::string::npos; }

TEST(PauseAndLeave, PauseThenResume) {
  PlayScript p(PlayScript::emptyLevels());
  p.loadGamePlay(1);
  p.click("GameCanvas/PauseButton");
  EXPECT_EQ(p.timeScale(), 0.0);
  EXPECT_TRUE(audioPaused(p));
  EXPECT_EQ(p.value("get AudioSource AudioSource.enabled"), "false");
  EXPECT_TRUE(p.active("GameCanvas/PausePanel"));
  EXPECT_EQ(p.text("GameCanvas/PausePanel/Card/BalanceRow/BalanceValue"), "0");
  // Delayed calls wait while paused: the tractor is not frozen yet at 0.5 s of real time.
  p.seconds(1);
  EXPECT_EQ(p.value("get Tractors/Tractor0 Rigidbody.isKinematic"), "false");
  p.click("GameCanvas/PausePanel/Card/ResumeButton");
  EXPECT_EQ(p.timeScale(), 1.0);
  EXPECT_FALSE(audioPaused(p));
  EXPECT_EQ(p.value("get AudioSource AudioSource.enabled"), "true");
  EXPECT_FALSE(p.active("GameCanvas/PausePanel"));
  p.seconds(0.6);
  EXPECT_EQ(p.value("get Tractors/Tractor0 Rigidbody.isKinematic"), "true");
}

TEST(PauseAndLeave, SettingsIsAnOverlay) {
  PlayScript p(PlayScript::emptyLevels());
  p.prefs("TotalScore", 4321);
  p.loadGamePlay(1);
  EXPECT_EQ(p.text("GameCanvas/SettingsPanel/Card/BalanceRow/BalanceValue"), "4321");
  p.callController("Btn_Settings");
  EXPECT_TRUE(p.active("GameCanvas/SettingsPanel"));
  EXPECT_EQ(p.timeScale(), 1.0);
  p.click("GameCanvas/SettingsPanel/Card/BackButton");
  EXPECT_FALSE(p.active("GameCanvas/SettingsPanel"));
}

TEST(PauseAndLeave, EachLeaveButtonNamesItsPanelAndScene) {
  struct Case {
    const char* button;
    const char* panel;  // what menuPanelNum ends as ("7": untouched)
    const char* scene;
  } cases[] = {{"RestartButton", "7", "GamePlay"},
               {"MainMenuButton", "1", "Menu"},
               {"LevelsButton", "3", "Menu"},
               {"GarageButton", "2", "Menu"}};
  for (auto& c : cases) {
    for (const char* panel : {"PausePanel", "FailedPanel"}) {
      PlayScript p(PlayScript::emptyLevels());
      p.setStatic("EnableRespectivePanel.menuPanelNum", "7");
      p.loadGamePlay(12);
      if (std::string(panel) == "PausePanel") p.click("GameCanvas/PauseButton");
      else {
        p.reportFailure();
        p.frames(31);
      }
      ASSERT_TRUE(audioPaused(p));
      p.click(std::string("GameCanvas/") + panel + "/Card/" + c.button);
      EXPECT_EQ(p.getStatic("EnableRespectivePanel.menuPanelNum"), c.panel) << c.button;
      EXPECT_TRUE(p.active("GameCanvas/LoadingScreen"));
      EXPECT_FALSE(audioPaused(p)) << c.button << " on " << panel;
      EXPECT_EQ(p.scene(), "GamePlay");  // the load runs behind the loading bar first
      p.frames(8);
      EXPECT_EQ(p.scene(), c.scene) << c.button;
      if (std::string(c.scene) == "GamePlay") {
        EXPECT_EQ(p.getStatic("General.CurrentLevel"), "12");  // a restart builds the same level
        EXPECT_EQ(p.timeScale(), 1.0);
        EXPECT_FALSE(p.active("GameCanvas/LoadingScreen"));
      }
    }
  }
}

// The loader adds the load's progress to the bar each frame: 0.3, 0.6 and
// 0.9 on three frames give 0.3, 0.9 and 1, and activation is allowed at 0.9.
TEST(PauseAndLeave, LoadingBarSequence) {
  PlayScript p(PlayScript::emptyLevels());
  p.loadGamePlay(1);
  eng::Image& bar = UIScript::instance->loadingBar.get();
  ASSERT_EQ(bar.fillAmount, 0.0f);
  p.callController("AsynchronousLoad", "GamePlay");
  std::vector<float> fills;
  auto life = bar.lifeToken();
  for (int i = 0; i < 6 && life->alive; ++i) {
    p.frames(1);
    if (life->alive) fills.push_back(bar.fillAmount);
  }
  // The call only waits; the next frame starts the load (progress 0), then 0.3
  // and 0.9; the frame that sees 0.9 fills the bar to 1, allows activation,
  // and the new scene replaces the old at its end.
  ASSERT_EQ(fills.size(), 3u);
  EXPECT_FLOAT_EQ(fills[0], 0.0f);
  EXPECT_FLOAT_EQ(fills[1], 0.3f);
  EXPECT_FLOAT_EQ(fills[2], 0.9f);
  EXPECT_FALSE(life->alive);
  EXPECT_EQ(p.scene(), "GamePlay");
}

TEST(PauseAndLeave, BuildIndexLoaderShowsTheLoadingScreen) {
  PlayScript p(PlayScript::emptyLevels());
  p.loadGamePlay(1);
  int menu = p.rt().buildIndex("Menu");
  ASSERT_GE(menu, 0);
  p.callController("LoadTheLevel", std::to_string(menu));
  EXPECT_TRUE(p.active("GameCanvas/LoadingScreen"));
  ASSERT_TRUE(UIScript::instance->async != nullptr);
  p.frames(5);
  EXPECT_EQ(p.scene(), "Menu");
}

}  // namespace
}  // namespace furrow::test
