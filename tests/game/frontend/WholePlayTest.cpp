// A whole play: splash and notice, main menu, garage, day and mode, level 0,
// GamePlay, a win, and back through the levels button to the level
// selection with level 1 open.
#include "FrontendFixture.h"

#include "engine/core/PrefStore.h"
#include "engine/ui/Button.h"
#include "game/frontend/MissionSelection.h"
#include "game/level/UIScript.h"
#include "game/progress/EnableRespectivePanel.h"
#include "game/progress/General.h"
#include "game/progress/PrefKeys.h"

namespace {

using namespace furrow;

class WholePlayTest : public FrontendTest {
 protected:
  bool waitForScene(const std::string& name, int maxFrames) {
    for (int i = 0; i < maxFrames && rt->sceneName() != name; ++i) frame();
    return rt->sceneName() == name;
  }
};

TEST_F(WholePlayTest, SplashToAWinAndBackToTheNextLevel) {
  ASSERT_EQ(rt->loadSceneNow("Splash"), "");
  seconds(0.5);
  click("Canvas/PrivacyPanel/Card/Accept");
  ASSERT_TRUE(waitForScene("Menu", 200));
  frames(2);
  click(std::string(MM) + "/PlayButton");
  frames(1);
  click(std::string(GA) + "/NextButton");  // tractor 0, owned from the start
  EXPECT_EQ(pref(keys::SelectedVehicle), 0);
  frames(1);
  click(std::string(MS) + "/StartButton");
  click(std::string(MS) + "/DayNightPanel/Card/Day");
  click(std::string(MS) + "/ChallengePanel/Card/Offroad");
  EXPECT_EQ(pref(keys::Env), 0);
  click(std::string(MS) + "/OffroadLevels/Card/Grid/Level0");
  EXPECT_EQ(General::CurrentLevel, 0);
  ASSERT_TRUE(waitForScene("GamePlay", 30));
  frames(3);
  ASSERT_TRUE(UIScript::instance.alive());
  int reward = UIScript::instance->score;

  // The level's mechanics report a success; the success panel follows 1 s later.
  UIScript::instance->SuccessFunction();
  seconds(1.1);
  EXPECT_EQ(pref(keys::levelLock(1)), 0);
  EXPECT_EQ(pref(keys::TotalScore), reward);
  UIScript::instance->BtnLevels();
  EXPECT_EQ(EnableRespectivePanel::menuPanelNum, 3);
  ASSERT_TRUE(waitForScene("Menu", 60));
  frames(2);
  EXPECT_TRUE(active(MS));
  EXPECT_FALSE(active(MM));
  EXPECT_FALSE(active(GA));
  eng::Object& next = at(std::string(MS) + "/OffroadLevels/Card/Grid/Level1");
  EXPECT_TRUE(next.getComponent<eng::Button>()->enabled());
  EXPECT_FALSE(next.child(2).activeSelf());
  eng::Object& after = at(std::string(MS) + "/OffroadLevels/Card/Grid/Level2");
  EXPECT_FALSE(after.getComponent<eng::Button>()->enabled());
  // The won level carries its mark; the one it opened does not.
  EXPECT_EQ(pref(keys::levelWon(0)), 1);
  click(std::string(MS) + "/StartButton");
  click(std::string(MS) + "/DayNightPanel/Card/Day");
  click(std::string(MS) + "/ChallengePanel/Card/Offroad");
  EXPECT_TRUE(active(std::string(MS) + "/OffroadLevels/Card/Grid/Level0/Won"));
  EXPECT_FALSE(active(std::string(MS) + "/OffroadLevels/Card/Grid/Level1/Won"));
  EXPECT_EQ(rt->timeScale(), 1.0);
}

}  // namespace
