// A whole play on the real content with the game's advertising: the top
// banner on the main menu, an interstitial with its waiting panel, a
// rewarded video (primary service) that unlocks tractor 2 in the garage,
// the interstitial cap afterwards, and a rewarded video (secondary service)
// that doubles the coins of a level just won.
#include <filesystem>

#include <gtest/gtest.h>

#include "app/Game.h"
#include "engine/core/Console.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Runtime.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/ui/Text.h"
#include "game/level/UIScript.h"
#include "game/progress/EnableRespectivePanel.h"
#include "game/progress/PrefKeys.h"
#include "game/services/AdsIDS.h"
#include "game/services/AdsManager.h"
#include "game/services/Analytics.h"
#include "game/services/HouseAds.h"
#include "game/services/RewaredAdsEvents.h"
#include "tests/support/GameRuntime.h"

namespace {

namespace fs = std::filesystem;
using furrow::house::HouseAds;

class AdsWholePlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data_ = std::make_unique<furrow::test::TempDir>("ads-play");
    dataDir = data_->path();
    rt = furrow::test::makeGameRuntime(dataDir);
    rt->console().setFrameStep([this] { frame(); });
    furrow::test::resetStatics(*rt);
  }
  void TearDown() override {
    if (rt) furrow::test::resetStatics(*rt);
    rt.reset();
    data_.reset();
  }
  void frame() {
    dynamic_cast<eng::HeadlessPlatform&>(rt->platform()).advance(1.0 / 60);
    rt->platform().pollEvents(*rt);
    rt->frame(1.0 / 60);
  }
  void seconds(double s) {
    for (int i = 0, n = static_cast<int>(s * 60 + 0.5); i < n; ++i) frame();
  }
  void cmd(const std::string& line) {
    std::string out = rt->console().run(line);
    ASSERT_TRUE(out.size() >= 3 && out.compare(out.size() - 3, 3, "ok\n") == 0) << line << "\n" << out;
  }
  bool waitForScene(const std::string& name, int maxFrames) {
    for (int i = 0; i < maxFrames && rt->sceneName() != name; ++i) frame();
    return rt->sceneName() == name;
  }
  bool active(const std::string& path) {
    eng::Object* o = eng::resolveObjectPath(*rt, path);
    return o && o->activeInHierarchy();
  }
  HouseAds& ads() { return HouseAds::of(*rt); }
  // Reward relays in the scene: more than one would grant a primary video's reward twice.
  int relays() {
    int n = 0;
    rt->forEachObject([&n](eng::Object& o) { n += o.getComponent<RewaredAdsEvents>() != nullptr; });
    return n;
  }
  int pref(const std::string& k) { return rt->prefs().getInt(k); }
  std::vector<std::string> rewardEvents() {
    std::vector<std::string> out;
    for (auto& e : furrow::Analytics::takeNew())
      if (e.name == "reward_" || e.name == "ad_inter") out.push_back(e.name + " " + e.value);
    return out;
  }

  std::unique_ptr<furrow::test::TempDir> data_;  // removed after the runtime
  std::string dataDir;
  std::unique_ptr<eng::Runtime> rt;
};

TEST_F(AdsWholePlayTest, VideosUnlockTractorTwoAndTripleALevelsCoins) {
  ASSERT_EQ(rt->loadSceneNow("Splash"), "");
  cmd("ads fill on");
  seconds(0.5);
  cmd("click Canvas/PrivacyPanel/Card/Accept");
  ASSERT_TRUE(waitForScene("Menu", 200));
  ASSERT_TRUE(AdsManager::Instance.alive());
  ASSERT_TRUE(AdsManager::Instance->adsEnabled);
  seconds(1.2);  // the top banner loads; the reward relay starts listening
  EXPECT_EQ(relays(), 1);
  EXPECT_TRUE(active("AdsManager/HouseBanner/Banner"));

  // Play: the garage opens behind an interstitial.
  cmd("click Canvas/MainMenu/PlayButton");
  EXPECT_TRUE(active("AdsManager/AdsBreak"));
  seconds(1.1);
  EXPECT_EQ(ads().fullScreenKind(), HouseAds::FullScreenKind::Interstitial);
  seconds(3.0);
  cmd("click AdsManager/HouseAdInterstitial/Close");
  seconds(0.5);
  EXPECT_FALSE(active("AdsManager/AdsBreak"));
  EXPECT_FALSE(ads().fullScreenShowing());

  // Tractor 2 by video: watched to its end in the primary service.
  cmd("click Canvas/Garage/RightArrow");
  cmd("click Canvas/Garage/RightArrow");
  seconds(0.1);
  ASSERT_TRUE(active("Canvas/Garage/Reward2"));
  rewardEvents();
  cmd("click Canvas/Garage/Reward2");
  EXPECT_EQ(rewardEvents(), (std::vector<std::string>{"reward_ 2", "reward_ 1"}));
  frame();
  ASSERT_EQ(ads().fullScreenKind(), HouseAds::FullScreenKind::Rewarded);
  EXPECT_NE(pref(furrow::keys::tractorPrice(2)), 0);
  seconds(10.2);  // the asset's video length
  EXPECT_EQ(pref(furrow::keys::tractorPrice(2)), 0);
  EXPECT_FALSE(active("Canvas/Garage/Reward2"));
  cmd("ads fill off primary");  // the next video comes from the secondary service
  cmd("click AdsManager/HouseAdRewardedVideo/Close");
  seconds(0.2);
  EXPECT_TRUE(active("Canvas/Garage/NextButton")) << "tractor 2 is owned";
  cmd("click Canvas/Garage/NextButton");
  EXPECT_EQ(pref(furrow::keys::SelectedVehicle), 2);

  // Level 0. Choosing it asks for an interstitial, held back after the video:
  // no waiting panel and no event for an ad that cannot come.
  seconds(0.1);
  rewardEvents();
  cmd("click Canvas/MissionSelection/StartButton");
  cmd("click Canvas/MissionSelection/DayNightPanel/Card/Day");
  cmd("click Canvas/MissionSelection/ChallengePanel/Card/Offroad");
  cmd("click Canvas/MissionSelection/OffroadLevels/Card/Grid/Level0");
  EXPECT_FALSE(active("AdsManager/AdsBreak"));
  EXPECT_TRUE(rewardEvents().empty());
  ASSERT_TRUE(waitForScene("GamePlay", 60));
  seconds(2.0);
  EXPECT_FALSE(ads().fullScreenShowing());
  ASSERT_TRUE(UIScript::instance.alive());
  const int reward = UIScript::instance->score;
  EXPECT_EQ(relays(), 1);
  ASSERT_GT(reward, 0);

  UIScript::instance->SuccessFunction();
  seconds(1.1);
  ASSERT_EQ(pref(furrow::keys::TotalScore), reward);
  ASSERT_EQ(rt->timeScale(), 0.0);
  seconds(1.0);
  ASSERT_TRUE(active("GameCanvas/SuccessPanel/DoubleReward"));
  ASSERT_FALSE(AdsManager::Instance->KelvoRewardVideo->IsLoaded()) << "this one is the secondary service's";
  cmd("click GameCanvas/SuccessPanel/DoubleReward");
  frame();
  ASSERT_EQ(ads().fullScreenKind(), HouseAds::FullScreenKind::Rewarded);
  seconds(10.2);  // at time scale 0: the video counts real time
  cmd("click AdsManager/HouseAdRewardedVideo/Close");
  seconds(0.2);
  EXPECT_EQ(pref(furrow::keys::TotalScore), 3 * reward);
  eng::Object* balance = eng::resolveObjectPath(*rt, "GameCanvas/SuccessPanel/Card/BalanceRow/BalanceValue");
  ASSERT_NE(balance, nullptr);
  EXPECT_EQ(balance->getComponent<eng::Text>()->text, std::to_string(3 * reward));
  // Paid once: the offer is gone and the reward row shows what the win paid.
  EXPECT_FALSE(active("GameCanvas/SuccessPanel/DoubleReward"));
  eng::Object* paid = eng::resolveObjectPath(*rt, "GameCanvas/SuccessPanel/Card/RewardRow/RewardValue");
  ASSERT_NE(paid, nullptr);
  EXPECT_EQ(paid->getComponent<eng::Text>()->text, std::to_string(3 * reward));
  EXPECT_TRUE(rt->log().contains("Pranz Ads initialization complete."));
  for (auto& l : rt->log().all()) EXPECT_EQ(l.find("missing object"), std::string::npos) << l;
}

}  // namespace
