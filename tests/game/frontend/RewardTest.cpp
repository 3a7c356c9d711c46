// The reward dispatcher: the table of reward IDs, the screen updates when the
// screen is live, and nothing for IDs outside 0-27.
#include "FrontendFixture.h"

#include <algorithm>

#include "engine/core/PrefStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/frontend/Garrage.h"
#include "game/frontend/MissionSelection.h"
#include "game/frontend/RewardManager.h"
#include "game/level/UIScript.h"
#include "game/progress/PrefKeys.h"

namespace {

using namespace furrow;

// Each test loads a menu screen, selects a reward ID in the shared RewardManager, directly or
// through an IdSetter, and calls OnEndRewardedAds as a finished video would. The outcome is read
// back from the preference store, the labels and objects on screen, and the log.
// RewardManager::Instance and UIScript::instance are static, so the tests that replace or drop one
// do so at a chosen point, and the dispatcher is reached after loadMenu.
class RewardTest : public FrontendTest {
 protected:
  // Writes the ID straight into the dispatcher, so IDs that no button offers can be tried too. It
  // needs a live Instance, so a menu must be loaded first.
  void grant(int id) {
    RewardManager::Instance->_ID = id;
    RewardManager::Instance->OnEndRewardedAds();
  }
  std::vector<eng::PrefStore::Entry> store() { return rt->prefs().dump(); }
};

// Compares entries position by position, so it relies on both dumps listing keys in the same
// order. The size check comes first because the loop indexes b by the length of a.
bool sameStore(const std::vector<eng::PrefStore::Entry>& a, const std::vector<eng::PrefStore::Entry>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].key != b[i].key || a[i].i != b[i].i || a[i].f != b[i].f) return false;
  return true;
}

TEST_F(RewardTest, CoinRewardTwiceAfterOnePress) {
  loadMenu(0);
  frames(1);
  rt->prefs().setInt(keys::TotalScore, 40);
  // A different ID beforehand, so that the 0 checked below must come from the click.
  RewardManager::Instance->_ID = 5;
  click(std::string(MM) + "/FreeCoins");  // its IdSetter selects reward 0
  EXPECT_EQ(RewardManager::Instance->_ID, 0);
  // The ID stays selected after a grant, so the second call pays again: 40 + 500 + 500 = 1040.
  RewardManager::Instance->OnEndRewardedAds();
  RewardManager::Instance->OnEndRewardedAds();
  EXPECT_EQ(pref(keys::TotalScore), 1040);
  EXPECT_EQ(comp<eng::Text>(std::string(MM) + "/CoinBadge/Amount").text, "1040");
}

TEST_F(RewardTest, LevelRewardWritesItsRecordAndOpensTheEntry) {
  loadMenu(0);
  loadMenu(3);
  frames(1);
  auto& ms = comp<MissionSelection>(MS);
  rt->log().clear();
  // The record number is one below the ID and the list index one below that: ID 9 writes "button8"
  // and opens entry 7.
  grant(9);
  EXPECT_EQ(pref("button8"), 1);
  EXPECT_TRUE(logged("case9"));
  eng::Object& entry = ms.Levels.at(7).get();
  EXPECT_TRUE(entry.getComponent<eng::Button>()->enabled());
  EXPECT_FALSE(ms.RewardBtns.at(7)->activeSelf());
  EXPECT_FALSE(ms.Lock.at(7)->activeSelf());
  // A rewarded level does not touch these records, where 0 means open: levelLock(7) still reads 1
  // although entry 7 is now enabled.
  for (int n = 0; n < 25; ++n) EXPECT_EQ(pref(keys::levelLock(n)), n == 0 || n == 15 ? 0 : 1) << n;
  // The log lines of ID 2 come before and after the write.
  grant(2);
  auto& lines = rt->log().all();
  auto a = std::find(lines.begin(), lines.end(), "Level2 unlock");
  auto b = std::find(lines.begin(), lines.end(), "Saved!!!");
  // Both ends are ruled out first: with "Saved!!!" missing, b would be the end and a < b would
  // still hold.
  EXPECT_TRUE(a != lines.end() && b != lines.end() && a < b);
  EXPECT_EQ(pref("button1"), 1);
  // IDs 26 and 27 write the last two records.
  grant(26);
  // From here the record is four below the ID, as 23 to 25 serve other rewards: 27 writes
  // "button23", which is entry 22.
  grant(27);
  EXPECT_EQ(pref("button22"), 1);
  EXPECT_EQ(pref("button23"), 1);
  EXPECT_FALSE(ms.Lock.at(22)->activeSelf());
}

TEST_F(RewardTest, LevelRewardWithoutTheScreenIsShownOnTheNextVisit) {
  loadMenu(0);
  frames(1);
  grant(3);  // "button2": entry 1, level 2
  EXPECT_EQ(pref("button2"), 1);
  loadMenu(3);
  frames(1);
  EXPECT_TRUE(comp<MissionSelection>(MS).Levels.at(1)->getComponent<eng::Button>()->enabled());
}

TEST_F(RewardTest, TractorRewardHidesTheGarageButtons) {
  loadMenu(0);
  frames(1);
  click(std::string(MM) + "/PlayButton");
  frames(1);
  comp<Garrage>(GA).Select_Sniper(2);
  frame();
  EXPECT_TRUE(active(std::string(GA) + "/Reward2"));
  click(std::string(GA) + "/Reward2");  // selects 24
  EXPECT_EQ(RewardManager::Instance->_ID, 24);
  RewardManager::Instance->OnEndRewardedAds();
  EXPECT_EQ(pref(keys::TractorPrice2), 0);
  // Checked before another frame runs, so the grant itself must hide all three buttons.
  for (int k = 1; k <= 3; ++k) EXPECT_FALSE(active(std::string(GA) + "/Reward" + std::to_string(k)));
  frame();
  EXPECT_EQ(comp<eng::Text>(std::string(GA) + "/PriceTag/Amount").text, "Owned");
  EXPECT_TRUE(active(std::string(GA) + "/NextButton"));
  EXPECT_FALSE(active(std::string(GA) + "/Reward2"));
  grant(1);
  EXPECT_TRUE(logged("Tractor1 Unlocked"));
  EXPECT_EQ(pref(keys::TractorPrice1), 0);
  // A granted tractor is marked by a price of 0 alone; no unlockedTractor record is written.
  EXPECT_FALSE(rt->prefs().hasKey(keys::unlockedTractor(1)));
  grant(25);
  EXPECT_EQ(pref(keys::TractorPrice3), 0);
}

TEST_F(RewardTest, DoubleLevelRewardNeedsTheGameplayController) {
  loadMenu(0);
  frames(1);
  rt->prefs().setInt(keys::TotalScore, 700);
  UIScript::instance.reset();
  auto before = store();
  grant(23);  // no controller: nothing is written
  EXPECT_TRUE(sameStore(before, store()));

  // A bare controller (its setup is not run here) with its two labels.
  auto controller = [&](int score) -> UIScript& {
    eng::Object& level = rt->createObject("Level");
    // Switched off before the component is added; this order keeps the controller's setup from
    // running.
    level.setActive(false);
    auto& ui = level.addComponent<UIScript>();
    ui.TotalEarning = &rt->createObject("Earning").addComponent<eng::Text>();
    ui.scoreText = &rt->createObject("Reward").addComponent<eng::Text>();
    ui.score = score;
    // With the setup skipped, the test itself must make this the controller that the dispatcher
    // finds.
    UIScript::instance = eng::Ref<UIScript>(&ui);
    return ui;
  };
  UIScript& ui = controller(350);
  grant(23);
  // The grant adds two more shares, 700 + 2 x 350 = 1400, while the reward label shows all three,
  // 3 x 350 = 1050.
  EXPECT_EQ(pref(keys::TotalScore), 1400);
  EXPECT_EQ(ui.TotalEarning->text, "1400");
  EXPECT_EQ(ui.scoreText->text, "1050") << "the win paid three times its reward";

  // It replaces the first controller and brings fresh labels, so the texts below must be written
  // even though nothing is added.
  UIScript& nothing = controller(0);  // a level reward of 0 rewrites the unchanged balance
  grant(23);
  EXPECT_EQ(pref(keys::TotalScore), 1400);
  EXPECT_EQ(nothing.TotalEarning->text, "1400");
  EXPECT_EQ(nothing.scoreText->text, "0");
  UIScript::instance.reset();
}

TEST_F(RewardTest, DoubleLevelRewardIsPaidOnceAWinAndItsOfferGoes) {
  loadMenu(0);
  frames(1);
  rt->prefs().setInt(keys::TotalScore, 1500);
  eng::Object& level = rt->createObject("Level");
  level.setActive(false);
  auto& ui = level.addComponent<UIScript>();
  ui.TotalEarning = &rt->createObject("Earning").addComponent<eng::Text>();
  ui.scoreText = &rt->createObject("Reward").addComponent<eng::Text>();
  ui.score = 1000;
  UIScript::instance = eng::Ref<UIScript>(&ui);
  eng::Object& offer = rt->createObject("DoubleReward");
  offer.addComponent<IdSetter>().ID = 23;
  offer.getComponent<IdSetter>()->GetId();
  RewardManager::Instance->OnEndRewardedAds();
  // 1500 + 2 x 1000; a repeated payment would show as 5500 or more.
  EXPECT_EQ(pref(keys::TotalScore), 3500);
  EXPECT_FALSE(offer.activeSelf()) << "the offer is gone for this win";
  // A second completed video (or one started before the offer went) pays nothing more.
  offer.getComponent<IdSetter>()->GetId();
  RewardManager::Instance->OnEndRewardedAds();
  RewardManager::Instance->OnEndRewardedAds();
  EXPECT_EQ(pref(keys::TotalScore), 3500);
  EXPECT_EQ(ui.TotalEarning->text, "3500");
  EXPECT_EQ(ui.scoreText->text, "3000");
  UIScript::instance.reset();
}

TEST_F(RewardTest, IdsOutsideTheTableGrantNothing) {
  loadMenu(0);
  loadMenu(3);
  frames(1);
  rt->prefs().setInt(keys::TotalScore, 10);
  // Just past the last ID, just below the first, and far outside.
  for (int id : {28, -1, 1000}) {
    auto before = store();
    // Cleared in each round, so any line found afterwards comes from this grant.
    rt->log().clear();
    grant(id);
    EXPECT_TRUE(sameStore(before, store())) << id;
    EXPECT_TRUE(rt->log().all().empty()) << id;
  }
}

TEST_F(RewardTest, IdSetterWithoutADispatcherDoesNothing) {
  loadMenu(0);
  frames(1);
  // The button stays on screen while its target is gone, so the click runs the IdSetter with an
  // empty reference.
  RewardManager::Instance.reset();
  click(std::string(MM) + "/FreeCoins");
  for (auto& l : rt->log().all()) EXPECT_EQ(l.find("IdSetter"), std::string::npos) << l;
}

}  // namespace
