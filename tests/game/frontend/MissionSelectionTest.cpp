// The mode and level selection: locked and open levels from the store,
// video-unlock records, day or night, the modes, choosing a level with the
// loading bar, the back button and the back key.
#include "FrontendFixture.h"

#include "engine/core/PrefStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/frontend/Garrage.h"
#include "game/frontend/MissionSelection.h"
#include "game/mechanics/Parking.h"
#include "game/progress/EnableRespectivePanel.h"
#include "game/progress/General.h"
#include "game/progress/PrefKeys.h"

namespace {

using namespace furrow;

class MissionSelectionTest : public FrontendTest {
 protected:
  // Fresh install: the main menu writes the first-run values, then "Menu" opens on the panel.
  void open() {
    loadMenu(0);
    loadMenu(3);
    frames(1);
  }
  MissionSelection& ms() { return comp<MissionSelection>(MS); }
  std::string level(int n) {
    return std::string(MS) + (n < 15 ? "/OffroadLevels/Card/Grid/Level" : "/CityLevels/Card/Grid/Level") + std::to_string(n);
  }
  // Open: button enabled, lock icon and offer button hidden.
  bool isOpen(int n) {
    eng::Object& b = at(level(n));
    return b.getComponent<eng::Button>()->enabled() && !b.child(2).activeSelf() && !b.child(3).activeSelf();
  }
  bool isLocked(int n) {
    eng::Object& b = at(level(n));
    return !b.getComponent<eng::Button>()->enabled() && b.child(2).activeSelf() && b.child(3).activeSelf();
  }
};

TEST_F(MissionSelectionTest, FreshInstallOpensLevelsZeroAndFifteen) {
  open();
  EXPECT_EQ(MissionSelection::instance.raw(), &ms());
  EXPECT_EQ(EnableRespectivePanel::menuPanelNum, 3);
  for (int n = 0; n < 25; ++n) {
    if (n == 0 || n == 15) EXPECT_TRUE(isOpen(n)) << n;
    else EXPECT_TRUE(isLocked(n)) << n;
  }
  EXPECT_TRUE(at(level(0)).child(0).activeSelf());  // the highlight
  EXPECT_FALSE(at(level(1)).child(0).activeSelf());
  EXPECT_FALSE(active(std::string(MS) + "/ChallengePanel"));
  EXPECT_FALSE(active(std::string(MS) + "/DayNightPanel"));
}

TEST_F(MissionSelectionTest, VideoUnlockRecordsOpenTheirEntriesOnTheFirstFrame) {
  loadMenu(0);
  rt->prefs().setInt(keys::videoUnlock(1), 1);   // entry 0: level 1
  rt->prefs().setInt(keys::videoUnlock(2), 1);   // entry 1: level 2 (no log line)
  rt->prefs().setInt(keys::videoUnlock(15), 1);  // entry 14: level 16
  rt->prefs().setInt(keys::videoUnlock(4), 2);   // only exactly 1 counts
  rt->log().clear();
  loadMenu(3);
  frames(1);
  EXPECT_TRUE(isOpen(1));
  EXPECT_TRUE(isOpen(2));
  EXPECT_TRUE(isOpen(16));
  EXPECT_TRUE(isLocked(4));
  EXPECT_EQ(pref(keys::levelLock(1)), 1);  // the lock key is not touched
  int lines = 0;
  for (auto& l : rt->log().all()) lines += l == "rewardedddd....";
  EXPECT_EQ(lines, 2);  // k = 1 and 15, not k = 2
}

TEST_F(MissionSelectionTest, DayNightModesAndChoosingALevel) {
  open();
  click(std::string(MS) + "/StartButton");
  EXPECT_TRUE(active(std::string(MS) + "/DayNightPanel"));
  click(std::string(MS) + "/DayNightPanel/Card/Night");
  EXPECT_EQ(General::dayNightSkyBoxIndex, 1);
  EXPECT_TRUE(active(std::string(MS) + "/ChallengePanel"));
  EXPECT_FALSE(active(std::string(MS) + "/DayNightPanel"));
  click(std::string(MS) + "/ChallengePanel/Card/Back");
  click(std::string(MS) + "/DayNightPanel/Card/Day");
  EXPECT_EQ(General::dayNightSkyBoxIndex, 0);
  events();
  click(std::string(MS) + "/ChallengePanel/Card/City");
  EXPECT_EQ(pref(keys::Env), 1);
  EXPECT_TRUE(active(std::string(MS) + "/CityLevels"));
  EXPECT_FALSE(active(std::string(MS) + "/ChallengePanel"));
  EXPECT_FALSE(active(std::string(MS) + "/Night_ModePanel"));
  auto ev = events();
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].name, "Mode Selection");
  EXPECT_EQ(ev[0].param, "Home");
  EXPECT_EQ(ev[0].value, "1");
  // PanelBack closes both lists.
  at(std::string(MS) + "/OffroadLevels").setActive(true);
  click(std::string(MS) + "/CityLevels/Card/Close");
  EXPECT_FALSE(active(std::string(MS) + "/CityLevels"));
  EXPECT_FALSE(active(std::string(MS) + "/OffroadLevels"));

  // Start again: time of day, then the mode, then a level.
  click(std::string(MS) + "/StartButton");
  click(std::string(MS) + "/DayNightPanel/Card/Day");
  click(std::string(MS) + "/ChallengePanel/Card/City");
  events();
  click(level(15));
  EXPECT_EQ(General::CurrentLevel, 15);
  EXPECT_TRUE(at(level(15)).child(0).activeSelf());
  EXPECT_FALSE(at(level(0)).child(0).activeSelf());
  EXPECT_TRUE(active(std::string(MS) + "/LoadingScreen"));
  EXPECT_FALSE(ms().enabled());
  ev = events();
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].name, "Level Selection");
  EXPECT_EQ(ev[0].param, "Level No.");
  EXPECT_EQ(ev[0].value, "15");
  // The back key is dead while loading; the bar grows until GamePlay takes over.
  back();
  frame();
  EXPECT_TRUE(active(MS));
  EXPECT_FALSE(active(GA));
  auto& bar = comp<eng::Image>(std::string(MS) + "/LoadingScreen/BarBack/Bar");
  float last = bar.fillAmount;
  int n = 0;
  while (rt->sceneName() == "Menu" && n++ < 20) {
    frame();
    if (rt->sceneName() == "Menu") {
      EXPECT_GE(bar.fillAmount, last);
      last = bar.fillAmount;
    }
  }
  EXPECT_EQ(rt->sceneName(), "GamePlay");
  EXPECT_LE(n, 8);
}

TEST_F(MissionSelectionTest, BackButtonAndBackKeyReturnToTheGarage) {
  open();
  click(std::string(MS) + "/BackButton");
  EXPECT_FALSE(active(MS));
  EXPECT_FALSE(ms().enabled());
  EXPECT_TRUE(active(GA));
  EXPECT_TRUE(comp<Garrage>(GA).isActiveAndEnabled());
  EXPECT_EQ(EnableRespectivePanel::menuPanelNum, 2);
  frames(1);
  click(std::string(GA) + "/NextButton");  // and forward again: the first frame is not repeated
  EXPECT_TRUE(active(MS));
  EXPECT_TRUE(ms().isActiveAndEnabled());
  back();
  frame();
  EXPECT_FALSE(active(MS));
  EXPECT_TRUE(active(GA));
  EXPECT_TRUE(comp<Garrage>(GA).isActiveAndEnabled());
}

TEST_F(MissionSelectionTest, LevelWonInGamePlayShowsOpenOnReturn) {
  loadMenu(0);
  rt->prefs().setInt(keys::levelLock(4), 0);  // what winning level 3 writes
  loadMenu(3);
  frames(1);
  EXPECT_TRUE(active(MS));
  EXPECT_TRUE(isOpen(4));
  EXPECT_TRUE(isLocked(5));
}

TEST_F(MissionSelectionTest, VideoHooksOpenALevel) {
  open();
  // onrewardComplete without a recorded level acts on level 0, already open.
  ms().onrewardComplete();
  EXPECT_TRUE(isOpen(0));
  ms().videounlockbtn(7);
  ms().onrewardComplete();
  EXPECT_EQ(pref(keys::levelLock(7)), 0);
  eng::Object& b = at(level(7));
  EXPECT_TRUE(b.getComponent<eng::Button>()->enabled());
  EXPECT_FALSE(b.child(3).activeSelf());
  ms().ShowConsoliRewarded(20);
  ms().OnRewardedCompleted();
  EXPECT_EQ(pref(keys::levelLock(20)), 0);
  EXPECT_TRUE(isOpen(20));
  EXPECT_EQ(MissionSelection::num, 20);
}

// Each level button names its level's task as the level's content has it
// (the implement the tractor carries, or the parking zone of a haulage
// level), and carries the won mark only for a level won: a level open from
// the start or opened by a video has none, a won one keeps it however it
// was opened.
TEST_F(MissionSelectionTest, EveryLevelButtonNamesItsTaskAndShowsWhetherItWasWon) {
  const std::pair<const char*, const char*> labels[] = {
      {"Plougher", "PLOUGH"}, {"Seeder", "SEED"}, {"Sprayer", "SPRAY"}, {"Harvester", "HARVEST"}};
  std::vector<std::string> tasks;
  for (int n = 0; n < 25; ++n) {
    General::CurrentLevel = n;
    rt->prefs().setInt(keys::Env, n >= 15 ? 1 : 0);
    cmd("load GamePlay");
    frames(1);
    std::string task = "HAUL";
    bool parking = false;
    rt->forEachObject([&](eng::Object& o) { parking |= o.activeInHierarchy() && o.getComponent<Parking>(); });
    if (!parking) {
      task = "?";
      for (auto& c : at("Tractors/Tractor0").children())
        for (auto& [tag, label] : labels)
          if (c->activeInHierarchy() && c->tag() == tag) task = label;
    }
    tasks.push_back(task);
  }
  loadMenu(0);
  rt->prefs().setInt(keys::levelWon(3), 1);
  rt->prefs().setInt(keys::levelWon(16), 1);
  rt->prefs().setInt(keys::levelLock(5), 0);     // opened by a video, never won
  rt->prefs().setInt(keys::videoUnlock(16), 1);  // level 17, by a video record
  loadMenu(3);
  frames(1);
  ms().ModeSelected(0);
  ms().ModeSelected(1);  // both lists shown
  frames(1);
  for (int n = 0; n < 25; ++n) {
    SCOPED_TRACE("level " + std::to_string(n));
    EXPECT_EQ(comp<eng::Text>(level(n) + "/Task").text, tasks[n]);
    EXPECT_EQ(active(level(n) + "/Won"), n == 3 || n == 16);
  }
}

}  // namespace
