// The advertising manager. Sections: creation and activation, banners,
// interstitials, rewarded videos, app-open ads, secondary notifications.
#include "game/services/AdsManager.h"

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "game/services/AdsIDS.h"
#include "game/services/RewardHook.h"
#include "game/services/Analytics.h"
#include "game/services/KelvoScript.h"

using furrow::Analytics;
using namespace furrow::house;

// Set when the splash scene's advertising object is created; until then every
// request is skipped by its caller.
eng::Ref<AdsManager> AdsManager::Instance;

// Ids come from a rising counter and are not reused after remove, so an old id cannot hit a later
// listener.
int RewardListeners::add(std::function<void()> fn) {
  fns_.push_back({next_, std::move(fn)});
  return next_++;
}

// An unknown id is ignored. The return after erase matters, because the loop iterator is no longer
// valid then.
void RewardListeners::remove(int id) {
  for (auto it = fns_.begin(); it != fns_.end(); ++it)
    if (it->first == id) {
      fns_.erase(it);
      return;
    }
}

// Runs over a copy, so a listener may add or remove listeners while it is being called; one
// removed midway is still called this time. Each callback gets a guard of its own.
void RewardListeners::raise(eng::Runtime& rt) const {
  auto copy = fns_;
  for (auto& [id, fn] : copy) rt.guard("AdsManager.OnUserEarnedReward", fn);
}

HouseAds& AdsManager::service() const { return HouseAds::of(rt()); }
void AdsManager::log(const std::string& line) const { rt().log().write(line); }

// ---------------------------------------------------------------- creation and activation

void AdsManager::awake() {
  // One manager serves the whole run: it is placed in a scene loaded once.
  Instance = eng::Ref<AdsManager>(this, "AdsManager.Instance");
  adsIds = AdsIDS::Load(rt());
  rt().dontDestroyOnLoad(object());
  // The house ads build their views under this object, which dontDestroyOnLoad keeps across scene
  // changes.
  service().setHost(&object());
}

// Copies the ids into the manager before start() makes its first requests with them. With no asset
// the fields keep the values they already had, and adsEnabled decides whether the services are
// started.
void AdsManager::onEnable() {
  if (adsIds) {
    if (adsIds->TestAds) {
      kelvoAapID = AdsIDS::kTestAppId;
      kelvoBannerID = kelvoBigBannerID = kelvoAdeptiveBannerID = AdsIDS::kTestBannerId;
      kelvoIntertestialID = AdsIDS::kTestInterstitialId;
      kelvoRewadedAdId = AdsIDS::kTestRewardedId;
      appOpenId = AdsIDS::kTestAppOpenId;
      PranzTestAds = true;
    } else {
      kelvoAapID = adsIds->kelvoAapID;
      kelvoBannerID = adsIds->kelvoBannerID;
      kelvoBigBannerID = adsIds->kelvoBigBannerID;
      kelvoAdeptiveBannerID = adsIds->kelvoAdeptiveBannerID;
      kelvoIntertestialID = adsIds->kelvoIntertestialID;
      kelvoRewadedAdId = adsIds->kelvoRewadedAdId;
      appOpenId = adsIds->appOpenID;
      PranzTestAds = false;
    }
    // The secondary service uses the asset's ids in both modes; only the PranzTestAds flag
    // differs.
    PranzAdsID = adsIds->PranzAdsID;
    InterstialsAdsPlaceMentID = adsIds->InterstialPlaceMentID;
    RewardedPlacementId = adsIds->RewardedPlacementId;
    // OnShowComplete compares against this copy to recognise the rewarded placement.
    _adUnitId = RewardedPlacementId;
    adsEnabled = true;
    showAppOpen = adsIds->OpenApp;
  }
  if (!adsEnabled) return;
  service().initializePrimary(*this, [] {});
  service().secondary().Initialize(PranzAdsID, PranzTestAds, this);
}

void AdsManager::start() {
  // Requests interstitials and rewarded videos from both services ahead of time, so that a later
  // show request can find one ready.
  if (adsEnabled) {
    RequestInterstitial();
    RequestRewardedVideo();
    service().secondary().Load(InterstialsAdsPlaceMentID, this);
    service().secondary().Load(RewardedPlacementId, this);
  }
  if (showAppOpen) {
    // Loading and listening wait in the callback, so the app-open ad is not requested before the
    // primary service calls back.
    service().initializePrimary(*this, [this] {
      LoadAd();
      service().addAppStateListener(*this, [this](AppState s) { OnAppStateChanged(s); });
    });
  }
}

// ---------------------------------------------------------------- banners

void AdsManager::TopAdeptiveBanner() {
  if (!adsEnabled) return;
  // Takes the held banner down first, unlike RequestBanner, so two top banners do not overlap.
  if (bannerView) bannerView->Destroy();
  RequestAdeptiveBanner();
}

void AdsManager::RequestAdeptiveBanner() {
  if (!adsEnabled) return;
  bannerView = service().createBanner(kelvoAdeptiveBannerID, AdSize::AnchoredAdaptive(AdSize::fullWidth()), AdPosition::Top);
  // The handler is stored in the banner itself; capturing a shared pointer there would make a
  // cycle that keeps the banner alive. lock() gives null once the banner is gone.
  std::weak_ptr<BannerView> weak = bannerView;
  bannerView->OnAdLoaded.add(*this, [this, weak] {
    log("HandleAdLoaded event received");
    if (auto b = weak.lock())
      log("Ad Height: " + std::to_string(static_cast<int>(b->GetHeightInPixels())) +
          ", width: " + std::to_string(static_cast<int>(b->GetWidthInPixels())));
  });
  bannerView->OnAdFailedToLoad.add(
      *this, [this](const std::string& m) { log("HandleFailedToReceiveAd event received with message: " + m); });
  bannerView->OnAdOpening.add(*this, [this] { log("HandleAdOpening event received"); });
  bannerView->OnAdClosed.add(*this, [this] { log("HandleAdClosed event received"); });
  bannerView->LoadAd();
}

// Called before LoadAd, so that the load result finds its handlers.
void AdsManager::subscribeBannerHandlers(BannerView& b) {
  b.OnAdLoaded.add(*this, [this] { log("HandleAdLoaded event received"); });
  b.OnAdFailedToLoad.add(*this,
                         [this](const std::string& m) { log("HandleFailedToReceiveAd event received with message: " + m); });
  b.OnAdOpening.add(*this, [this] { log("HandleAdOpened event received"); });
  b.OnAdClosed.add(*this, [this] { log("HandleAdClosed event received"); });
}

void AdsManager::RequestBanner(const AdSize& size, AdPosition position) {
  if (!adsEnabled) return;
  // Only the exact 320 x 50 Banner size takes the normal unit; any other size takes the big one.
  // Both operands are members, so the reference stays valid without a copy.
  const std::string& unit = size == AdSize::Banner() ? kelvoBannerID : kelvoBigBannerID;
  log("Banner ad unit: " + unit);
  log("Banner size: " + size.toString());
  log("Banner position: " + std::string(adPositionName(position)));
  // The earlier banner is left as it is: a big banner and the top banner may
  // be on screen together.
  bannerView = service().createBanner(unit, size, position);
  subscribeBannerHandlers(*bannerView);
  bannerView->LoadAd();
}

void AdsManager::TopBannerKelvo() {
  if (!adsEnabled) return;
  if (bannerView) bannerView->Destroy();
  bannerView = service().createBanner(kelvoBannerID, AdSize::Banner(), AdPosition::Top);
  subscribeBannerHandlers(*bannerView);
  bannerView->LoadAd();
}

// Removes the banner held in bannerView, the one created last. A second call finds null and does
// nothing.
void AdsManager::DestoryBanner() {
  if (bannerView) bannerView->Destroy();
  bannerView.reset();
}

void AdsManager::TopBannerPranz() {
  // The placement id is read from the shared asset, so without a loaded asset there is no banner
  // to ask for.
  if (!adsEnabled || !AdsIDS::instance) return;
  service().secondary().SetBannerPosition(BannerPosition::TOP_CENTER);
  service().secondary().ShowBanner(AdsIDS::instance->placementIdBanner);
}

void AdsManager::DestroyBannerPranz() {
  if (service().secondary().BannerIsLoaded()) service().secondary().HideBanner();
}

// ---------------------------------------------------------------- interstitials

void AdsManager::RequestInterstitial() {
  if (!adsEnabled) return;
  // Each request makes a new ad object, so the handlers have to be attached again each time,
  // before LoadAd.
  interstitial = service().createInterstitial(kelvoIntertestialID);
  interstitial->OnAdLoaded.add(*this, [this] { log("HandleAdLoaded event received"); });
  interstitial->OnAdFailedToLoad.add(
      *this, [this](const std::string& m) { log("HandleFailedToReceiveAd event received with message: " + m); });
  interstitial->OnAdOpening.add(*this, [this] { log("HandleAdOpened event received"); });
  interstitial->OnAdClosed.add(*this, [this] {
    // With the single-request switch on, closing does not fetch a replacement; a further primary
    // interstitial then needs another RequestInterstitial call.
    if (adsIds && adsIds->KelvoSingelInterstialRequest) return;
    RequestInterstitial();
    log("HandleAdClosed event received");
  });
  interstitial->LoadAd();
}

// The primary ad goes first; the secondary one is tried only when the primary is not loaded. When
// neither can come, the waiting panel is not raised at all.
void AdsManager::ShowInterstialAds() {
  if (!adsEnabled) return;
  if (interstitial && interstitial->IsLoaded()) StartWaitForAd(0);
  else if (secondaryInterstitialAvailable()) StartWaitForAd(1);
}

void AdsManager::ShowIntertitialPranz() {
  if (adsEnabled && secondaryInterstitialAvailable()) StartWaitForAd(1);
}

bool AdsManager::secondaryInterstitialAvailable() const {
  // While the services hold interstitials back (the cap, or another ad on
  // screen) the secondary one has nothing to show either: no waiting panel
  // and no event for an ad that cannot come.
  return service().secondary().IsInitialized() && service().interstitialAllowed();
}

void AdsManager::MainKelvo() {
  // Tested again, because a second of waiting lies between the decision in ShowInterstialAds and
  // this call.
  if (adsEnabled && interstitial && interstitial->IsLoaded()) interstitial->Show();
}

void AdsManager::StartWaitForAd(int service) { startRoutine(WaitForAd(service), "WaitForAd"); }

// Raises the AdsBreak panel, shows the ad after 1 second and drops the panel 0.5 seconds later. 0
// means the primary service and 1 the secondary; the parameter hides the service() accessor inside
// this body.
eng::Routine AdsManager::WaitForAd(int service) {
  // Real time: the panel comes and goes while the game is paused too.
  AdsBreak->setActive(true);
  co_await eng::waitRealSeconds(1.0);
  if (service == 0) {
    MainKelvo();
    Analytics::logEvent("ad_inter", "Intersitial_Ads", "Kelvo_Ad");
  } else if (service == 1) {
    if (KelvoScript::Instance.alive()) {
      KelvoScript::Instance->ShowIntertitialPranz();
      Analytics::logEvent("ad_inter", "Intersitial_Ads", "Pranz");
    } else {
      // Without the wrapper nothing is shown, but the panel still goes.
      log("AdsManager.WaitForAd: missing object 'KelvoScript.Instance'");
    }
  }
  co_await eng::waitRealSeconds(0.5);
  AdsBreak->setActive(false);
}

// ---------------------------------------------------------------- rewarded videos

void AdsManager::RequestRewardedVideo() {
  if (!adsEnabled) return;
  // An ad object serves one showing: closing it or failing to show it calls this method again,
  // which puts a fresh object in KelvoRewardVideo.
  KelvoRewardVideo = service().createRewarded(kelvoRewadedAdId);
  RewardedAd& r = *KelvoRewardVideo;
  r.OnAdLoaded.add(*this, [this] { log("HandleRewardedAdLoaded event received"); });
  r.OnAdOpening.add(*this, [this] { log("HandleRewardedAdOpening event received"); });
  r.OnAdFailedToShow.add(*this, [this](const std::string& m) {
    RequestRewardedVideo();
    log("HandleRewardedAdFailedToShow event received with message: " + m);
    Analytics::logEvent("reward_", "adShown", int64_t{2});
  });
  // Passes the reward on to the registered listeners; the secondary service does not pay this way.
  r.OnUserEarnedReward.add(*this, [this] {
    if (!OnUserEarnedReward.empty()) OnUserEarnedReward.raise(rt());
  });
  r.OnAdClosed.add(*this, [this] {
    RequestRewardedVideo();
    log("HandleRewardedAdClosed event received");
  });
  r.LoadAd();
}

// The primary video goes first and the secondary is the fallback. Their rewards take different
// paths: the primary raises OnUserEarnedReward, the secondary reports to OnShowComplete.
void AdsManager::ShowRewardedAds() {
  if (!adsEnabled) return;
  Analytics::logEvent("reward_", "adShown", int64_t{2});
  if (KelvoRewardVideo && KelvoRewardVideo->IsLoaded()) KelvoRewardVideo->Show();
  else ShowPranzRewardedVideo();
  Analytics::logEvent("reward_", "adShown", int64_t{1});
}

void AdsManager::ShowPranzRewardedVideo() {
  // The manager passes itself as the listener, so the result comes back through OnShowFailure or
  // OnShowComplete.
  if (adsEnabled) service().secondary().Show(RewardedPlacementId, this);
}

void AdsManager::ShowKelvoRewardAds() {
  if (adsEnabled && KelvoRewardVideo && KelvoRewardVideo->IsLoaded()) KelvoRewardVideo->Show();
}

// ---------------------------------------------------------------- app-open ads

void AdsManager::LoadAd() {
  if (!adsEnabled) return;
  AppOpenAd::Load(service(), *this, appOpenId, ScreenOrientation::LandscapeLeft,
                  [this](std::shared_ptr<AppOpenAd> loaded, const std::string& error) {
                    // An empty error string means success. After a failure, ad and loadTime stay
                    // as they were.
                    if (!error.empty()) {
                      log("Failed to load the ad. (reason: " + error + ")");
                      return;
                    }
                    ad = std::move(loaded);
                    log("App open ad loaded");
                    loadTime = service().utcNow();
                  });
}

bool AdsManager::IsAdAvailable() const {
  if (!ad) return false;
  // The ratio of 3600 seconds makes count() fractional hours: 90 minutes gives 1.5. An ad exactly
  // kAppOpenExpiryHours old counts as expired.
  std::chrono::duration<double, std::ratio<3600>> age = service().utcNow() - loadTime;
  return age.count() < kAppOpenExpiryHours;
}

void AdsManager::OnAppStateChanged(AppState state) {
  if (state == AppState::Foreground) ShowAdIfAvailable();
}

// isShowingAd is set by the present handler and cleared by the dismiss handler, which stops a
// return to the foreground from starting an ad that is already on screen.
void AdsManager::ShowAdIfAvailable() {
  if (!IsAdAvailable() || isShowingAd) return;
  if (subscribedAd_ != ad.get()) {  // one set of handlers a loaded ad
    subscribedAd_ = ad.get();
    // A shown ad is used up: it is dropped and the next one requested at once, for a later return
    // to the foreground.
    ad->OnAdDidDismissFullScreenContent.add(*this, [this] {
      log("Closed app open ad");
      ad.reset();
      isShowingAd = false;
      LoadAd();
    });
    // isShowingAd needs no reset here, as only the present handler sets it.
    ad->OnAdFailedToPresentFullScreenContent.add(*this, [this](const std::string& m) {
      log("Failed to present the ad (reason: " + m + ")");
      ad.reset();
      LoadAd();
    });
    ad->OnAdDidPresentFullScreenContent.add(*this, [this] {
      log("Displayed app open ad");
      isShowingAd = true;
    });
    ad->OnAdDidRecordImpression.add(*this, [this] { log("Recorded ad impression"); });
    ad->OnPaidEvent.add(*this, [this](const std::string& currency, int64_t value) {
      log("Received paid event. (currency: " + currency + ", value: " + std::to_string(value));
    });
  }
  ad->Show();
}

// ---------------------------------------------------------------- secondary notifications

void AdsManager::OnInitializationComplete() { log("Pranz Ads initialization complete."); }

void AdsManager::OnInitializationFailed(InitError error, const std::string& message) {
  log(std::string("Pranz Ads Initialization Failed: ") + name(error) + " - " + message);
}

void AdsManager::OnAdLoaded(const std::string&) {}

void AdsManager::OnAdFailedToLoad(const std::string& placement, LoadError error, const std::string& message) {
  log("Error loading Ad Unit: " + placement + " - " + name(error) + " - " + message);
}

void AdsManager::OnShowFailure(const std::string& placement, ShowError error, const std::string& message) {
  log("Error showing Ad Unit " + placement + ": " + name(error) + " - " + message);
}

void AdsManager::OnShowStart(const std::string&) {}
void AdsManager::OnShowClick(const std::string&) {}

// Pays for a secondary video. Another placement or a skipped video returns at the first line, so
// neither earns a reward.
void AdsManager::OnShowComplete(const std::string& placement, ShowCompletionState state) {
  if (placement != _adUnitId || state != ShowCompletionState::COMPLETED) return;
  // A scene without a dispatcher loses this reward (one log line), but the
  // next video is still loaded.
  rt().guard(this, "OnShowComplete", [] { furrow::grantReward(); });
  service().secondary().Load(_adUnitId, this);
}
