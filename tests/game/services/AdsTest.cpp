// The advertising manager over the house-ads services: the settings asset,
// interstitials with the waiting panel and the interstitial cap, app-open
// ads, banner units.
#include "AdsFixture.h"

#include "engine/ui/Button.h"

using furrow::house::AdPosition;
using furrow::house::AdSize;
using furrow::house::HouseAds;
using Kind = HouseAds::FullScreenKind;

namespace {

// Returns the default asset as text with one top-level key set. A key that isn't there yet is
// added, which is how the unknown-field case gets its misspelt name.
std::string withField(const char* key, nlohmann::json v) {
  auto j = defaultAdIds();
  j[key] = std::move(v);
  return j.dump();
}
// Does the same one level down, inside the houseAds block.
std::string withHouse(const char* key, nlohmann::json v) {
  auto j = defaultAdIds();
  j["houseAds"][key] = std::move(v);
  return j.dump();
}

}  // namespace

// ---- the settings asset

TEST_F(AdsFixture, MissingOrMalformedAssetMeansNoAdsAtAllAndOneLine) {
  struct Case {
    const char* what;
    std::string asset;  // empty: no file
    const char* named;  // part of the log line
  };
  // The last two cases sit outside their allowed ranges, 6 against 0 to 5 and 1.5 against 0 to 1.
  // They are refused with a message rather than clamped.
  const std::vector<Case> cases = {
      {"no file", "", "no asset named 'Ad ids'"},
      {"not JSON", "{\"TestAds\": tru", "Ad ids.json"},
      {"unknown field", withField("kelvoBanerID", "x"), "unknown field 'kelvoBanerID'"},
      {"wrong type", withField("TestAds", "yes"), "TestAds must be true or false"},
      {"close after more than 5 s", withHouse("interstitialCloseAfter", 6),
       "interstitialCloseAfter must be between 0 and 5"},
      {"fill rate above 1", withHouse("fillRate", 1.5), "fillRate must be between 0 and 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boot(c.asset);
    // Both services are told to fill, so the silence checked below comes from the rejected asset
    // and not from a lack of ads.
    ok("ads fill on");
    run(1.5);
    ASSERT_TRUE(AdsManager::Instance.alive());
    EXPECT_FALSE(mgr().adsEnabled);
    EXPECT_EQ(logStartingWith("Ad ids: "), 1);
    bool named = false;
    // The first test accepts a line just when the prefix stands at position 0; the second looks
    // for the detail in that same line, so text from another log line can't satisfy the case.
    for (auto& l : rt->log().all()) named |= l.rfind("Ad ids: ", 0) == 0 && l.find(c.named) != std::string::npos;
    EXPECT_TRUE(named) << c.named;
    // Every request is a quiet no-op.
    mgr().TopAdeptiveBanner();
    mgr().ShowInterstialAds();
    mgr().ShowRewardedAds();
    mgr().TopBannerPranz();
    // Coming to the foreground is what asks for an app-open ad, so this covers the one kind of ad
    // that has no direct call here.
    ok("ads foreground");
    EXPECT_FALSE(adsBreakActive());
    run(2.0);
    EXPECT_FALSE(onScreen());
    EXPECT_TRUE(svc().banners().empty());
    EXPECT_FALSE(svc().secondary().bannerOnScreen());
    EXPECT_FALSE(svc().secondary().IsInitialized());
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(logStartingWith("Handle"), 0);
    EXPECT_FALSE(logHas("App open ad loaded"));
    EXPECT_FALSE(logHas("Init Success"));
    TearDown();
  }
}

// ---- interstitials

TEST_F(AdsFixture, InterstitialFromPrimarySecondaryOrNeitherKeepsItsRealTimeWhilePaused) {
  struct Case {
    const char* what;
    bool primaryFills;
    const char* gameId;  // empty: the secondary service cannot start
    const char* event;   // nullptr: nothing happens at all
  };
  const std::vector<Case> cases = {
      {"primary", true, "game-2", "ad_inter Intersitial_Ads=Kelvo_Ad"},
      {"secondary", false, "game-2", "ad_inter Intersitial_Ads=Pranz"},
      {"neither", false, "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boot(withField("PranzAdsID", c.gameId));
    ok(std::string("ads fill ") + (c.primaryFills ? "on" : "off") + " primary");
    ok("ads fill on secondary");
    run(1.0);
    EXPECT_EQ(logHas("HandleFailedToReceiveAd event received with message: No fill"), !c.primaryFills);
    // At time scale 0 scaled time stands still, so the waits below end only if the panel counts
    // real time.
    rt->setTimeScale(0);  // the level's end screen
    events();
    mgr().ShowInterstialAds();
    // With no ad in either service the request must end at once: a panel opened here would make
    // the player wait for nothing.
    if (!c.event) {
      EXPECT_FALSE(adsBreakActive());
      run(2.0);
      EXPECT_FALSE(adsBreakActive());
      EXPECT_FALSE(onScreen());
      EXPECT_TRUE(events().empty());
      TearDown();
      continue;
    }
    EXPECT_TRUE(adsBreakActive());
    // The two runs bracket the 1.0 s wait: at 0.9 s there is still no ad, at 1.1 s it is up. The
    // event is sent with the ad and not with the request, hence the empty list in between.
    run(0.9);
    EXPECT_TRUE(adsBreakActive());
    EXPECT_FALSE(onScreen()) << "the panel waits 1.0 s first";
    EXPECT_TRUE(events().empty());
    run(0.2);
    EXPECT_EQ(onScreen(), Kind::Interstitial);
    EXPECT_EQ(events(), std::vector<std::string>{c.event});
    // The panel should close 1.0 + 0.5 = 1.5 s after the request. This step reaches 1.4 s, where
    // it is still up, and the next reaches 1.7 s, where it is gone.
    run(0.3);
    EXPECT_TRUE(adsBreakActive()) << "and 0.5 s after the ad";
    run(0.3);
    EXPECT_FALSE(adsBreakActive());
    if (!c.primaryFills) {
      EXPECT_TRUE(logHas("OnPranzAdsShowStart: Interstitial_Android"));
    }
    TearDown();
  }
}

TEST_F(AdsFixture, InterstitialClosesWithinFiveSecondsAndComesAtMostOnceEvery120Seconds) {
  boot(defaultAdIds());
  ok("ads fill on");
  run(1.0);
  mgr().ShowInterstialAds();
  run(1.1);
  ASSERT_EQ(onScreen(), Kind::Interstitial);
  eng::Object* close = eng::resolveObjectPath(*rt, "Ads/HouseAdInterstitial/Close");
  ASSERT_NE(close, nullptr);
  // The ad came up about 1.0 s after the request, so at 1.1 + 2.7 = 3.8 s it has run for some 2.8
  // s, short of the 3 s. Another 0.3 s takes it past them.
  run(2.7);
  EXPECT_FALSE(close->activeSelf()) << "closable after the asset's 3 s";
  run(0.3);
  ASSERT_TRUE(close->activeSelf());
  close->getComponent<eng::Button>()->click();
  frame();
  EXPECT_FALSE(onScreen());
  // Closing removes the ad's object altogether rather than hiding it, so the path no longer
  // resolves. The close pointer taken above must not be used from here on.
  EXPECT_EQ(eng::resolveObjectPath(*rt, "Ads/HouseAdInterstitial"), nullptr);
  EXPECT_TRUE(logHas("HandleAdClosed event received"));
  run(0.5);
  EXPECT_EQ(logCount("HandleAdLoaded event received"), 2) << "a closed interstitial is replaced";

  // Within the cap neither service has an interstitial to show: no waiting
  // panel, no event, nothing on screen.
  events();
  mgr().ShowInterstialAds();
  EXPECT_FALSE(adsBreakActive());
  // Covers the whole length of a normal break, 1.5 s, so a delayed panel or ad would be caught as
  // well.
  run(1.7);
  EXPECT_FALSE(onScreen());
  EXPECT_FALSE(adsBreakActive());
  EXPECT_TRUE(events().empty());
  // The secondary service, asked straight, answers that it is not ready.
  svc().secondary().Show("Interstitial_Android", &mgr());
  frame();
  EXPECT_TRUE(
      logHas("Error showing Ad Unit Interstitial_Android: NOT_READY - an interstitial was shown less than 120 s ago"));

  // Moves the ads' clock past the 120 s cap without running frames for it. The replacement loaded
  // after the first close is then free to show.
  ok("ads clock +120");
  mgr().ShowInterstialAds();
  run(1.1);
  EXPECT_EQ(onScreen(), Kind::Interstitial);
  EXPECT_EQ(events().back(), "ad_inter Intersitial_Ads=Kelvo_Ad");
}

TEST_F(AdsFixture, SingleInterstitialRequestIsNotReplacedAfterClosing) {
  auto j = defaultAdIds();
  j["KelvoSingelInterstialRequest"] = true;
  boot(j);
  ok("ads fill on");
  run(1.0);
  mgr().ShowInterstialAds();
  run(1.1);
  ok("ads finish complete");
  run(1.0);
  // With this setting the close is not reported to the manager's handler, and the load count stays
  // at the one from boot, although a second had time to arrive.
  EXPECT_FALSE(logHas("HandleAdClosed event received"));
  EXPECT_EQ(logCount("HandleAdLoaded event received"), 1);
}

// ---- app-open ads

TEST_F(AdsFixture, AppOpenAdExpiresAfterFourHoursAndNeverShowsTwice) {
  struct Case {
    const char* clock;
    bool shown;
  };
  // The ad was loaded during the first second after boot, so 14340 s on it is still under the
  // 14400 s limit, while with +14400 it has reached it.
  for (const Case& c : {Case{"+14340", true}, Case{"+14400", false}}) {  // 3 h 59 min, 4 h
    SCOPED_TRACE(c.clock);
    boot(defaultAdIds());
    ok("ads fill on");
    run(1.0);
    ASSERT_TRUE(logHas("App open ad loaded"));
    ok("ads background");
    ok(std::string("ads clock ") + c.clock);
    ok("ads foreground");
    frame();
    EXPECT_EQ(logHas("Displayed app open ad"), c.shown);
    EXPECT_EQ(mgr().isShowingAd, c.shown);
    // Expiry is checked when the ad is about to be shown and does not discard it.
    if (!c.shown) {
      EXPECT_FALSE(onScreen());
      EXPECT_TRUE(mgr().ad) << "an old ad stays loaded";
      TearDown();
      continue;
    }
    EXPECT_EQ(onScreen(), Kind::AppOpen);
    EXPECT_TRUE(logHas("Recorded ad impression"));
    EXPECT_TRUE(logHas("Received paid event. (currency: XXX, value: 0"));
    // Leaves and returns while the ad is still up. There must be neither a second display nor a
    // failed attempt, so the manager has to turn this return away before it asks an ad to present
    // itself.
    ok("ads background");
    ok("ads foreground");
    run(0.5);
    EXPECT_EQ(logCount("Displayed app open ad"), 1);
    EXPECT_FALSE(logHas("Failed to present the ad (reason: Another ad is on screen)"));
    ok("ads finish skip");
    frame();
    EXPECT_TRUE(logHas("Closed app open ad"));
    EXPECT_FALSE(mgr().isShowingAd);
    run(0.5);
    EXPECT_EQ(logCount("App open ad loaded"), 2) << "a dismissed ad is replaced";
    TearDown();
  }
}

TEST_F(AdsFixture, AppOpenOffWithTheSwitch) {
  boot(withField("OpenApp", false));
  // Filling is on, so the missing load line shows that the switch stops the request itself and not
  // just the display.
  ok("ads fill on");
  run(1.0);
  ok("ads foreground");
  run(0.5);
  EXPECT_FALSE(logHas("App open ad loaded"));
  EXPECT_FALSE(onScreen());
}

// ---- banners

TEST_F(AdsFixture, BannerUnitsFollowTestMode) {
  struct Case {
    bool test;
    const char* top;
    const char* big;
    const char* standard;
  };
  // In test mode all three places share one test unit; otherwise each has its own from the asset.
  for (const Case& c : {Case{true, AdsIDS::kTestBannerId, AdsIDS::kTestBannerId, AdsIDS::kTestBannerId},
                        Case{false, "unit/top", "unit/big", "unit/banner"}}) {
    SCOPED_TRACE(c.test ? "test mode" : "configured");
    boot(withField("TestAds", c.test));
    ok("ads fill on");
    run(0.5);
    EXPECT_EQ(mgr().PranzTestAds, c.test);
    EXPECT_EQ(mgr().kelvoIntertestialID, c.test ? AdsIDS::kTestInterstitialId : "unit/inter");
    mgr().TopAdeptiveBanner();
    EXPECT_EQ(mgr().bannerView->unit(), c.top);
    run(0.5);
    // At most 728 wide, so the screen's corners stay free: 728 x 51 on the 1280 wide screen.
    EXPECT_TRUE(logHas("Ad Height: 51, width: 728"));
    EXPECT_TRUE(mgr().bannerView->onScreen());
    EXPECT_NE(eng::resolveObjectPath(*rt, "Ads/HouseBanner"), nullptr);
    // The size picks the unit: the medium rectangle takes the big banner's and the standard size
    // the plain one's. After each request bannerView refers to the newest banner.
    mgr().RequestBanner(AdSize::MediumRectangle(), AdPosition::Bottom);
    EXPECT_EQ(mgr().bannerView->unit(), c.big);
    mgr().RequestBanner(AdSize::Banner(), AdPosition::Top);
    EXPECT_EQ(mgr().bannerView->unit(), c.standard);
    EXPECT_TRUE(logHas(std::string("Banner ad unit: ") + c.standard));
    // A new top banner replaces the one the manager tracks.
    mgr().TopAdeptiveBanner();
    mgr().DestoryBanner();
    EXPECT_FALSE(mgr().bannerView);
    TearDown();
  }
}

TEST_F(AdsFixture, BannerAnsweredAfterItsSceneLeftIsDropped) {
  boot(defaultAdIds());
  // Gives the runtime a second scene to move to: the index lists its name and the file holds a
  // single plain object.
  std::ofstream(dir / "scenes" / "index.json") << R"({"scenes": ["Next"]})";
  std::ofstream(dir / "scenes" / "Next.json") << R"({"objects": [{"name": "Level"}]})";
  ok("ads fill on");
  run(1.0);
  // Both services' banners are asked for, then the screen leaves before
  // either answers (the load takes the asset's 0.25 s).
  mgr().TopAdeptiveBanner();
  mgr().TopBannerPranz();
  frame();
  // Other ads loaded earlier log this same line, so the check below compares with a count taken
  // here instead of expecting zero.
  const int loadedBefore = logCount("HandleAdLoaded event received");
  ASSERT_EQ(rt->loadSceneNow("Next"), "");
  // Four times the 0.25 s load time, so both answers have come due by now and must have been
  // dropped.
  run(1.0);
  // The manager and its banner handle outlive the scene change; what must not appear is the banner
  // itself.
  EXPECT_FALSE(mgr().bannerView->onScreen());
  EXPECT_EQ(eng::resolveObjectPath(*rt, "Ads/HouseBanner"), nullptr);
  EXPECT_FALSE(svc().secondary().bannerOnScreen());
  EXPECT_EQ(logCount("HandleAdLoaded event received"), loadedBefore);

  // A banner the new scene asks for comes as before.
  mgr().TopAdeptiveBanner();
  run(0.5);
  EXPECT_TRUE(mgr().bannerView->onScreen());
}
