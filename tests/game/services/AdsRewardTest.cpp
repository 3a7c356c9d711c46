// Rewarded videos: the fallback to the secondary service, the "reward_"
// events, skipping, completion granted exactly once, and the interstitial
// held back after a video.
#include "AdsFixture.h"

#include "engine/ui/Button.h"

using furrow::house::HouseAds;
using Kind = HouseAds::FullScreenKind;

namespace {

const std::vector<std::string> kRewardEvents = {"reward_ adShown=2", "reward_ adShown=1"};

// The ASSERTs end just this helper, not the calling test: they keep the click from reaching a
// missing or hidden button, and the caller then goes on with its own checks.
void press(eng::Runtime& rt, const std::string& path) {
  eng::Object* o = eng::resolveObjectPath(rt, path);
  ASSERT_NE(o, nullptr) << path;
  ASSERT_TRUE(o->activeInHierarchy()) << path;
  o->getComponent<eng::Button>()->click();
}

}  // namespace

TEST_F(AdsFixture, RewardedVideoFromEitherServiceGrantsOnlyWhenWatchedToTheEnd) {
  struct Case {
    const char* what;
    bool primary;  // the primary service has a video loaded
    bool watch;    // watched to the end (else skipped)
  };
  const std::vector<Case> cases = {
      {"primary, skipped", true, false},
      {"primary, watched", true, true},
      {"secondary, skipped", false, false},
      {"secondary, watched", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boot(defaultAdIds());
    ok(std::string("ads fill ") + (c.primary ? "on" : "off") + " primary");
    ok("ads fill on secondary");
    run(1.5);  // loads answered; the reward relay listens after its 1 s
    ASSERT_EQ(mgr().KelvoRewardVideo->IsLoaded(), c.primary);
    ASSERT_TRUE(svc().secondary().placementReady("Rewarded_Android"));
    run(10);
    EXPECT_FALSE(onScreen()) << "no video plays unless asked for";
    // Takes the events sent so far, so that the comparison after the show sees just the ones it
    // caused.
    events();

    mgr().ShowRewardedAds();
    EXPECT_EQ(events(), kRewardEvents);
    frame();
    ASSERT_EQ(onScreen(), Kind::Rewarded);
    // Close stays hidden while the video runs, so the one way out before the end is Skip, which
    // pays nothing.
    EXPECT_EQ(eng::resolveObjectPath(*rt, "Ads/HouseAdRewardedVideo/Close")->activeSelf(), false);
    if (c.watch) {
      run(4.1);  // the asset's 4 s video
      EXPECT_FALSE(eng::resolveObjectPath(*rt, "Ads/HouseAdRewardedVideo/Skip")->activeSelf());
      press(*rt, "Ads/HouseAdRewardedVideo/Close");
    } else {
      run(2.0);
      press(*rt, "Ads/HouseAdRewardedVideo/Skip");
    }
    frame();
    EXPECT_FALSE(onScreen());
    // The 500 coins come from a video watched to the end in either service; skipping leaves the
    // balance at 0.
    EXPECT_EQ(coins(), c.watch ? 500 : 0);
    EXPECT_EQ(rt->log().contains("HandleRewardedAdClosed event received"), c.primary);
    run(0.5);
    if (c.primary) {
      // One load at boot and one after the close make 2, whether the video was watched or skipped.
      EXPECT_EQ(logCount("HandleRewardedAdLoaded event received"), 2) << "a closed video is replaced";
    } else {
      // Only a completed secondary video loads the placement again.
      EXPECT_EQ(svc().secondary().placementReady("Rewarded_Android"), c.watch);
    }
    // Each case boots its own runtime, so this one is taken down here. The framework calls
    // TearDown again after the test body, so it has to stand being called twice in a row.
    TearDown();
  }
}

TEST_F(AdsFixture, RewardedEventsAreSentWithNoVideoAnywhere) {
  boot(defaultAdIds());
  ok("ads fill off");
  run(1.5);
  events();
  mgr().ShowRewardedAds();
  EXPECT_EQ(events(), kRewardEvents);
  frame();
  EXPECT_FALSE(onScreen());
  // The line comes from the secondary service: with no primary video the request is still passed
  // on, and fails there without granting anything.
  EXPECT_TRUE(logHas("Error showing Ad Unit Rewarded_Android: NOT_READY - The placement is not loaded"));
  EXPECT_EQ(coins(), 0);
}

TEST_F(AdsFixture, CompletionReportedTwiceGrantsOnce) {
  for (bool primary : {true, false}) {
    SCOPED_TRACE(primary ? "primary" : "secondary");
    boot(defaultAdIds());
    ok(std::string("ads fill ") + (primary ? "on" : "off") + " primary");
    ok("ads fill on secondary");
    run(1.5);
    mgr().ShowRewardedAds();
    run(4.1);                   // played to its end (the primary reports its reward now)
    ok("ads finish complete");  // and ended as complete once more
    std::string again = cmd("ads finish complete");
    // With the video already ended by the first command, the second one finds nothing to finish
    // and must not reach the reward again.
    EXPECT_NE(again.find("error: no ad on screen"), std::string::npos) << again;
    run(0.5);
    EXPECT_EQ(coins(), 500);
    TearDown();
  }
}

TEST_F(AdsFixture, SkippedVideoThroughTheConsoleGrantsNothingEvenWhenItPlayedMostOfItsTime) {
  boot(defaultAdIds());
  ok("ads fill on");
  run(1.5);
  mgr().ShowRewardedAds();
  // 3.5 s of the 4 s video: the reward depends on completion, not on the share watched.
  run(3.5);
  ok("ads finish skip");
  run(0.5);
  EXPECT_EQ(coins(), 0);
}

TEST_F(AdsFixture, NoInterstitialStraightAfterARewardedVideo) {
  boot(defaultAdIds());
  ok("ads fill on");
  run(1.5);
  mgr().ShowRewardedAds();
  frame();
  ok("ads finish complete");
  run(0.5);
  ASSERT_EQ(coins(), 500);
  // Filling is on and the loads had 1.5 s to answer, so it is the recent video that makes this
  // false, not a missing ad.
  EXPECT_FALSE(mgr().interstitial->IsLoaded());
  events();
  // Held back: as when neither service has one, nothing at all happens.
  mgr().ShowInterstialAds();
  mgr().ShowIntertitialPranz();
  EXPECT_FALSE(adsBreakActive());
  // Longer than the 1.0 s wait and the 0.5 s after the ad together, so a break that started late
  // would show here.
  run(1.7);
  EXPECT_FALSE(onScreen());
  EXPECT_FALSE(adsBreakActive());
  EXPECT_TRUE(events().empty());
  ok("ads clock +120");
  // The test runs no time between moving the clock and this check, so the answer changes with the
  // clock alone.
  EXPECT_TRUE(mgr().interstitial->IsLoaded());
}

TEST_F(AdsFixture, SecondaryCompletionWithNoDispatcherStillReloads) {
  // This scene has the manager and the ad services' object but nothing to receive the reward.
  // Completion must then log one line and still go on to load the next video.
  boot(defaultAdIds().dump(), R"([
    {"name": "Ads", "components": [{"type": "AdsManager", "AdsBreak": "Ads/AdsBreak"}],
     "children": [{"name": "AdsBreak", "active": false, "components": [{"type": "Canvas"}]}]},
    {"name": "Kelvo", "components": [{"type": "KelvoScript"}]}])");
  ok("ads fill off primary");
  ok("ads fill on secondary");
  run(1.5);
  mgr().ShowRewardedAds();
  frame();
  ok("ads finish complete");
  run(0.5);
  EXPECT_EQ(logStartingWith("AdsManager.OnShowComplete: missing object"), 1);
  EXPECT_TRUE(svc().secondary().placementReady("Rewarded_Android"));
}
