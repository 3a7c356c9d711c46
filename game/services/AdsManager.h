// The advertising manager: the one piece of glue between the screens and the
// two advertising services. It reads the identifiers from the "Ad ids"
// settings asset, starts both services, keeps one interstitial and one
// rewarded video of the primary service loaded, falls back to the secondary
// service when the primary has nothing ready, shows the waiting panel
// `AdsBreak` with every interstitial, reports completed rewarded videos to the
// reward dispatcher, and shows the app-open ad when the game comes back to
// the foreground. Every operation returns at once and returns nothing; with
// no settings asset every operation does nothing.
//
// A screen calls the three requests only after testing AdsManager::Instance
// with the alive test (furrow::askInterstitial and friends below).
#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/services/HouseAds.h"

class AdsIDS;

// A list of callbacks without arguments: the reward listeners.
class RewardListeners {
 public:
  int add(std::function<void()> fn);
  void remove(int id);
  bool empty() const { return fns_.empty(); }
  size_t size() const { return fns_.size(); }
  // Calls each listener, each guarded on its own.
  void raise(eng::Runtime& rt) const;

 private:
  std::vector<std::pair<int, std::function<void()>>> fns_;
  int next_ = 1;
};

class AdsManager : public eng::Component,
                   public furrow::house::InitListener,
                   public furrow::house::LoadListener,
                   public furrow::house::ShowListener {
 public:
  static eng::Ref<AdsManager> Instance;

  // Working identifiers, filled when the manager becomes active.
  std::string kelvoAapID, kelvoBannerID, kelvoBigBannerID, kelvoAdeptiveBannerID, kelvoIntertestialID, kelvoRewadedAdId,
      appOpenId, PranzAdsID, InterstialsAdsPlaceMentID, RewardedPlacementId;
  std::string _adUnitId;      // the secondary rewarded placement that earns a reward
  bool PranzTestAds = false;  // test mode of the secondary service
  bool adsEnabled = false;    // the settings asset was found
  bool showAppOpen = false;
  std::shared_ptr<furrow::house::BannerView> bannerView;
  std::shared_ptr<furrow::house::InterstitialAd> interstitial;
  std::shared_ptr<furrow::house::RewardedAd> KelvoRewardVideo;
  eng::Ref<eng::Object> AdsBreak;  // the waiting panel (set in the scene)
  bool isShowingAd = false;        // an app-open ad is on screen
  std::shared_ptr<AdsIDS> adsIds;
  std::chrono::system_clock::time_point loadTime;  // UTC, when `ad` finished loading
  std::shared_ptr<furrow::house::AppOpenAd> ad;
  RewardListeners OnUserEarnedReward;

  static constexpr double kAppOpenExpiryHours = 4.0;

  void awake() override;     // creation
  void onEnable() override;  // activation
  void start() override;     // first frame

  // Requests of the screens.
  void ShowInterstialAds();
  void TopAdeptiveBanner();
  void ShowRewardedAds();

  // Banners.
  void RequestAdeptiveBanner();
  void RequestBanner(const furrow::house::AdSize& size, furrow::house::AdPosition position);
  void TopBannerKelvo();
  void DestoryBanner();
  void TopBannerPranz();
  void DestroyBannerPranz();

  // Interstitials.
  void RequestInterstitial();
  void ShowIntertitialPranz();
  void MainKelvo();
  eng::Routine WaitForAd(int service);
  void StartWaitForAd(int service);  // the routine by name, for the console

  // Rewarded videos.
  void RequestRewardedVideo();
  void ShowPranzRewardedVideo();
  void ShowKelvoRewardAds();

  // App-open ads.
  void LoadAd();
  bool IsAdAvailable() const;
  void OnAppStateChanged(furrow::house::AppState state);
  void ShowAdIfAvailable();

  // Secondary service notifications.
  void OnInitializationComplete() override;
  void OnInitializationFailed(furrow::house::InitError error, const std::string& message) override;
  void OnAdLoaded(const std::string& placement) override;
  void OnAdFailedToLoad(const std::string& placement, furrow::house::LoadError error, const std::string& message) override;
  void OnShowFailure(const std::string& placement, furrow::house::ShowError error, const std::string& message) override;
  void OnShowStart(const std::string& placement) override;
  void OnShowClick(const std::string& placement) override;
  void OnShowComplete(const std::string& placement, furrow::house::ShowCompletionState state) override;

 private:
  furrow::house::HouseAds& service() const;
  bool secondaryInterstitialAvailable() const;
  void subscribeBannerHandlers(furrow::house::BannerView& b);
  void log(const std::string& line) const;
  furrow::house::AppOpenAd* subscribedAd_ = nullptr;
};

namespace furrow {
// The caller's rule in one place: ask only a live manager.
inline void askInterstitial() {
  if (AdsManager::Instance.alive()) AdsManager::Instance->ShowInterstialAds();
}
inline void askTopBanner() {
  if (AdsManager::Instance.alive()) AdsManager::Instance->TopAdeptiveBanner();
}
inline void askRewardedVideo() {
  if (AdsManager::Instance.alive()) AdsManager::Instance->ShowRewardedAds();
}
}  // namespace furrow
