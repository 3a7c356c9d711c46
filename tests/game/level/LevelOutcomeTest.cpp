// Level outcome: the reward and balance, the lock keys, failure, the
// next-level button across both environments, the progress counter and the
// rating prompt.
#include <gtest/gtest.h>

#include "game/level/UIScript.h"
#include "game/services/StorePage.h"
#include "tests/game/support/PlayScript.h"

namespace furrow::test {
namespace {

const std::string kSuccess = "GameCanvas/SuccessPanel";
const std::string kFailed = "GameCanvas/FailedPanel";
const std::string kRate = "GameCanvas/RateUsPopup";

// The reward text is filled in as soon as success is reported, but the panel and the payment wait
// for the success step one second later: 1200 + 500 = 1700.
TEST(LevelOutcome, SuccessPaysTheRewardIntoTheBalance) {
  PlayScript p(PlayScript::emptyLevels());
  p.prefs("TotalScore", 1200);
  p.loadGamePlay(2);
  p.run("set Controller UIScript.score 500");
  p.reportSuccess();
  EXPECT_EQ(p.text("GameCanvas/SuccessPanel/Card/RewardRow/RewardValue"), "500");
  // 59 frames are just short of one second, so nothing may be paid yet. The 60th frame below
  // completes it.
  p.frames(59);
  EXPECT_FALSE(p.active(kSuccess));
  EXPECT_EQ(p.key("TotalScore"), 1200);
  p.frames(1);
  EXPECT_TRUE(p.active(kSuccess));
  EXPECT_EQ(p.key("TotalScore"), 1700);
  EXPECT_EQ(p.text("GameCanvas/SuccessPanel/Card/BalanceRow/BalanceValue"), "1700");
  // The success step stops game time, so whatever follows on this panel has to run on real time.
  EXPECT_EQ(p.timeScale(), 0.0);
  EXPECT_NE(p.run("audio").find("pause on"), std::string::npos) << p.run("audio");
}

TEST(LevelOutcome, SuccessNeverWrapsTheBalanceNegative) {
  PlayScript p(PlayScript::emptyLevels());
  // 2147483000 + 5000 is 4353 more than a 32-bit int can hold, so the balance must stop at
  // 2147483647.
  p.prefs("TotalScore", 2147483000);
  p.loadGamePlay(0);
  p.run("set Controller UIScript.score 5000");
  p.reportSuccess();
  p.frames(61);
  EXPECT_EQ(p.key("TotalScore"), 2147483647);
}

// In these keys 1 means locked and 0 means open. Finishing level n clears key n + 1 and leaves the
// others alone, the finished level's own key included.
TEST(LevelOutcome, SuccessOpensTheNextLevel) {
  for (int level : {0, 14, 24}) {
    PlayScript p(PlayScript::emptyLevels());
    // Keys run to 25 because finishing level 24 opens key 25. Setting them all to 1 makes any
    // stray write of 0 show up.
    for (int n = 0; n <= 25; ++n) p.prefs("lvl_lockstate" + std::to_string(n), 1);
    p.loadGamePlay(level);
    p.reportSuccess();
    p.frames(61);
    EXPECT_EQ(p.key("lvl_lockstate" + std::to_string(level + 1)), 0) << "level " << level;
    EXPECT_EQ(p.key("lvl_lockstate" + std::to_string(level)), 1) << "level " << level;
    EXPECT_TRUE(p.logged("Lvl Comp pref : 1")) << "level " << level;
    for (int n = 0; n <= 25; ++n)
      if (n != level + 1) {
        EXPECT_EQ(p.key("lvl_lockstate" + std::to_string(n)), 1) << "key " << n;
      }
  }
}

TEST(LevelOutcome, FailureChangesNoCoinsOrLocksAndIsRecorded) {
  PlayScript p(PlayScript::emptyLevels());
  p.prefs("TotalScore", 900);
  // Key 8 belongs to the level after 7, the one a success would have opened.
  p.prefs("lvl_lockstate8", 1);
  p.loadGamePlay(7);
  p.reportFailure();
  // Failure waits 30 frames, half a second, where success waits 60.
  p.frames(29);
  EXPECT_FALSE(p.active(kFailed));
  p.frames(1);
  EXPECT_TRUE(p.active(kFailed));
  EXPECT_FALSE(p.active(kSuccess));
  EXPECT_EQ(p.timeScale(), 0.0);
  EXPECT_EQ(p.key("TotalScore"), 900);
  EXPECT_EQ(p.key("lvl_lockstate8"), 1);
  // This read also uses up the event, so the empty check further down sees only what the second
  // report adds.
  EXPECT_EQ(p.analytics(), std::vector<std::string>{"\"Level_Failed\" \"Level_No \"=7"});
  // A report repeated on the failure panel waits with the stopped game: nothing more happens.
  p.reportFailure();
  // Two seconds is four times the failure delay, long enough for a second failure step to show if
  // one ran.
  p.seconds(2);
  EXPECT_TRUE(p.analytics().empty());
  EXPECT_EQ(p.key("TotalScore"), 900);
}

// From level 13 the next level loads in the same scene. From 14 and 24 the button goes to the menu
// instead and sets the panel number to 3.
TEST(LevelOutcome, NextLevelAcrossBothEnvironments) {
  struct Case {
    int level;
    const char* scene;
    int next;
  } cases[] = {{13, "GamePlay", 14}, {14, "Menu", 15}, {24, "Menu", 25}};
  for (auto& c : cases) {
    PlayScript p(PlayScript::emptyLevels());
    // Starts from 0, so a 3 found later can only come from this press.
    p.setStatic("EnableRespectivePanel.menuPanelNum", "0");
    p.loadGamePlay(c.level);
    p.reportSuccess();
    p.frames(61);
    p.click("GameCanvas/SuccessPanel/Card/NextButton");
    // The level number moves on at the press itself, before the scene has changed.
    EXPECT_EQ(p.getStatic("General.CurrentLevel"), std::to_string(c.next));
    EXPECT_TRUE(p.logged(std::to_string(c.next)));
    EXPECT_EQ(p.timeScale(), 1.0);
    EXPECT_NE(p.run("audio").find("pause off"), std::string::npos);
    p.frames(8);
    EXPECT_EQ(p.scene(), c.scene) << "from level " << c.level;
    if (std::string(c.scene) == "GamePlay") {
      // The banner counts from one, so level 14 reads as 15.
      EXPECT_EQ(p.text("GameCanvas/LevelBanner"), "LEVEL NO. 15");
      EXPECT_EQ(p.getStatic("EnableRespectivePanel.menuPanelNum"), "0");
    } else {
      EXPECT_EQ(p.getStatic("EnableRespectivePanel.menuPanelNum"), "3");
    }
  }
}

// The progress counter of the next-level button, as sequences of presses.
TEST(LevelOutcome, UnlockedLevelsSequences) {
  // The counter becomes the level pressed plus one, but stops at 15 and never goes down. Level 17
  // on a fresh install gives 15, and replaying level 3 with the counter at 10 leaves 10.
  struct Case {
    int start;                // "UnlockedLevels" before, -1 for a fresh install
    std::vector<int> levels;  // next pressed on each, in order
    int expected;
  } cases[] = {
      {-1, {0}, 1},  {-1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, 15}, {-1, {17}, 15}, {15, {21}, 15},
      {10, {3}, 10},
  };
  for (auto& c : cases) {
    PlayScript p(PlayScript::emptyLevels());
    if (c.start >= 0) p.prefs("UnlockedLevels", c.start);
    // One PlayScript serves the whole sequence, so the counter carries over from press to press.
    // The button is called without a success report, so the press alone moves it.
    for (int level : c.levels) {
      p.loadGamePlay(level);
      p.callController("Btn_Next");
    }
    EXPECT_EQ(p.key("UnlockedLevels"), c.expected) << "from " << c.start << " over " << c.levels.size() << " levels";
  }
}

// The prompt needs an even level, with 0 counted as even, and a GameRated of 0. It comes 75
// real-time frames after the success step.
TEST(LevelOutcome, RatingPromptAfterEvenLevelsUntilRatedOnce) {
  struct Case {
    int level;
    int rated;
    bool shown;
  } cases[] = {{0, 0, true}, {2, 0, true}, {4, 0, true}, {1, 0, false}, {3, 0, false}, {15, 0, false}, {0, 1, false}};
  for (auto& c : cases) {
    PlayScript p(PlayScript::emptyLevels());
    p.prefs("GameRated", c.rated);
    p.loadGamePlay(c.level);
    p.reportSuccess();
    p.frames(60);  // the success step, 1 s after the report
    p.frames(73);  // 1.22 s of real time later, with the game stopped
    EXPECT_FALSE(p.active(kRate));
    p.frames(2);  // 1.25 s
    // The cases without a prompt are checked at the same moment at which the others show it.
    EXPECT_EQ(p.active(kRate), c.shown) << "level " << c.level << " rated " << c.rated;
  }
}

TEST(LevelOutcome, RatingFiveOpensTheStorePageAndTwoDoesNot) {
  struct Case {
    int stars;
    int closeFrames;  // real-time frames until the prompt closes
    bool store;
  } cases[] = {{5, 30, true}, {2, 75, false}};
  for (auto& c : cases) {
    PlayScript p(PlayScript::emptyLevels());
    p.prefs("GameRated", 0);
    p.loadGamePlay(0);
    p.reportSuccess();
    // One second to the success step and 1.25 s more to the prompt make 2.25 s, so 2.3 s is just
    // past it.
    p.seconds(2.3);
    ASSERT_TRUE(p.active(kRate));
    p.click("GameCanvas/RateUsPopup/Card/RateGroup/Star" + std::to_string(c.stars));
    // Stars light up to and including the chosen one, while only the chosen face shows. Two stars
    // give Lit1, Lit2 and Face2.
    for (int i = 1; i <= 5; ++i)
      EXPECT_EQ(p.active("GameCanvas/RateUsPopup/Card/LitStars/Lit" + std::to_string(i)), i <= c.stars);
    for (int i = 1; i <= 5; ++i)
      EXPECT_EQ(p.active("GameCanvas/RateUsPopup/Card/Faces/Face" + std::to_string(i)), i == c.stars);
    // The star buttons go after the first press, so a rating cannot be given twice.
    EXPECT_FALSE(p.active("GameCanvas/RateUsPopup/Card/RateGroup"));
    EXPECT_EQ(p.text("GameCanvas/RateUsPopup/Card/Response"), "Thank You!");
    EXPECT_EQ(p.key("GameRated"), 1);
    // Five stars close the prompt after 30 frames, 0.5 s, and two stars after 75, 1.25 s. Checking
    // one frame before and then on the frame pins the delay exactly.
    p.frames(c.closeFrames - 1);
    EXPECT_TRUE(p.active(kRate));
    p.frames(1);
    EXPECT_FALSE(p.active(kRate));
    p.seconds(1.0);
    EXPECT_EQ(p.value("opened"), c.store ? std::string(storePageAddress()) : std::string()) << c.stars << " stars";
    // Once rated, the next even level offers no prompt.
  }
}

}  // namespace
}  // namespace furrow::test
