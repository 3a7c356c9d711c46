// The primary service's ads, addressed by ad unit identifiers: banners
// (BannerView), interstitials (InterstitialAd), rewarded videos (RewardedAd)
// and app-open ads (AppOpenAd). Each answers through its Signals, from the
// house-ads system's end-of-frame step (HouseAds.h).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "game/services/AdTypes.h"

namespace eng {
class Object;
}  // namespace eng

namespace furrow::house {

class HouseAds;
using eng::Signal;

class BannerView : public std::enable_shared_from_this<BannerView> {
 public:
  Signal<> OnAdLoaded, OnAdOpening, OnAdClosed;
  Signal<std::string> OnAdFailedToLoad;
  BannerView(HouseAds& s, std::string unit, AdSize size, AdPosition pos);
  void LoadAd();
  void Destroy();
  float GetHeightInPixels() const;
  float GetWidthInPixels() const;
  const std::string& unit() const { return unit_; }
  const AdSize& size() const { return size_; }
  AdPosition position() const { return pos_; }
  bool loaded() const { return loaded_; }
  bool destroyed() const { return destroyed_; }
  bool onScreen() const;

 private:
  friend class HouseAds;
  HouseAds* s_;
  std::string unit_;
  AdSize size_;
  AdPosition pos_;
  bool loaded_ = false, destroyed_ = false;
  uint64_t generation_ = 0;  // a new load or Destroy drops the answer of an older load
  eng::Ref<eng::Object> view_;
};

// What an interstitial and a rewarded video share: one load at a time,
// answered after the service's load delay (no fill or an empty unit fails
// it), and shown at most once.
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
 public:
  Signal<> OnAdLoaded, OnAdOpening, OnAdClosed;
  Signal<std::string> OnAdFailedToLoad;
  void LoadAd();
  const std::string& unit() const { return unit_; }

 protected:
  // kind names the ad in the log ("interstitial", "rewarded").
  FullScreenAd(HouseAds& s, std::string unit, std::string kind) : s_(&s), unit_(std::move(unit)), kind_(std::move(kind)) {}
  ~FullScreenAd() = default;
  // Raises OnAdOpening on the service's next step.
  void announceOpening();
  HouseAds* s_;
  std::string unit_, kind_;
  bool loading_ = false, loaded_ = false, shown_ = false;
};

class InterstitialAd : public FullScreenAd {
 public:
  InterstitialAd(HouseAds& s, std::string unit) : FullScreenAd(s, std::move(unit), "interstitial") {}
  // Loaded, not yet shown, and allowed now (the interstitial cap).
  bool IsLoaded() const;
  void Show();
};

class RewardedAd : public FullScreenAd {
 public:
  Signal<> OnUserEarnedReward;
  Signal<std::string> OnAdFailedToShow;
  RewardedAd(HouseAds& s, std::string unit) : FullScreenAd(s, std::move(unit), "rewarded") {}
  bool IsLoaded() const;
  void Show();
};

class AppOpenAd : public std::enable_shared_from_this<AppOpenAd> {
 public:
  Signal<> OnAdDidDismissFullScreenContent, OnAdDidPresentFullScreenContent, OnAdDidRecordImpression;
  Signal<std::string> OnAdFailedToPresentFullScreenContent;
  Signal<std::string, int64_t> OnPaidEvent;  // currency code, value
  AppOpenAd(HouseAds& s, std::string unit) : s_(&s), unit_(std::move(unit)) {}
  // Loads an app-open ad; done gets the ad, or null and an error message.
  using LoadDone = std::function<void(std::shared_ptr<AppOpenAd>, std::string error)>;
  static void Load(HouseAds& s, const eng::Lifetime& owner, const std::string& unit, ScreenOrientation o, LoadDone done);
  void Show();

 private:
  HouseAds* s_;
  std::string unit_;
  bool shown_ = false;
};

}  // namespace furrow::house
