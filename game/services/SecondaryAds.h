// The secondary service: placements addressed by a game identifier and
// placement identifiers (SecondaryAds): interstitial and rewarded placements
// and a banner, answering through listener interfaces from the house-ads
// system's end-of-frame step (HouseAds.h).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "game/services/AdTypes.h"

namespace eng {
class Object;
}  // namespace eng

namespace furrow::house {

class HouseAds;

enum class InitError { INTERNAL_ERROR, INVALID_ARGUMENT };
enum class LoadError { NOT_INITIALIZED, NO_FILL, INVALID_ARGUMENT, INTERNAL_ERROR };
enum class ShowError { NOT_INITIALIZED, NOT_READY, ALREADY_SHOWING, INVALID_ARGUMENT, INTERNAL_ERROR };
enum class BannerPosition { TOP_CENTER, TOP_LEFT, TOP_RIGHT, BOTTOM_CENTER, BOTTOM_LEFT, BOTTOM_RIGHT, CENTER };
const char* name(InitError e);
const char* name(LoadError e);
const char* name(ShowError e);
const char* name(ShowCompletionState s);

// Listener interfaces; the implementer must also be an eng::Lifetime (a
// component), so that a listener that is gone is never called.
class InitListener {
 public:
  virtual ~InitListener() = default;
  virtual void OnInitializationComplete() = 0;
  virtual void OnInitializationFailed(InitError error, const std::string& message) = 0;
};
class LoadListener {
 public:
  virtual ~LoadListener() = default;
  virtual void OnAdLoaded(const std::string& placement) = 0;
  virtual void OnAdFailedToLoad(const std::string& placement, LoadError error, const std::string& message) = 0;
};
class ShowListener {
 public:
  virtual ~ShowListener() = default;
  virtual void OnShowFailure(const std::string& placement, ShowError error, const std::string& message) = 0;
  virtual void OnShowStart(const std::string& placement) = 0;
  virtual void OnShowClick(const std::string& placement) = 0;
  virtual void OnShowComplete(const std::string& placement, ShowCompletionState state) = 0;
};

class SecondaryAds {
 public:
  explicit SecondaryAds(HouseAds& s) : s_(&s) {}
  void Initialize(const std::string& gameId, bool testMode, InitListener* listener);
  bool IsInitialized() const { return initialized_; }
  bool IsSupported() const { return true; }
  void Load(const std::string& placement, LoadListener* listener);
  void Show(const std::string& placement, ShowListener* listener = nullptr);
  // Banner: position, show (loads it first), hide without destroying.
  void SetBannerPosition(BannerPosition p) { bannerPos_ = p; }
  void ShowBanner(const std::string& placement);
  void HideBanner();
  bool BannerIsLoaded() const { return bannerLoaded_; }
  bool bannerOnScreen() const;
  // A placement plays a rewarded video when it is one of the configured
  // rewarded placements or its name speaks of a reward.
  bool isRewardedPlacement(const std::string& placement) const;
  std::vector<std::string> rewardedPlacements;  // from the settings asset
  bool placementReady(const std::string& placement) const;
  const std::string& gameId() const { return gameId_; }
  bool testMode() const { return testMode_; }

 private:
  friend class HouseAds;
  struct PendingLoad {
    std::string placement;
    LoadListener* listener;
    std::shared_ptr<eng::LifeToken> life;
  };
  void startLoad(PendingLoad p);
  HouseAds* s_;
  bool initializing_ = false, initialized_ = false, testMode_ = false;
  std::string gameId_;
  std::vector<PendingLoad> waitingForInit_;
  std::vector<std::pair<InitListener*, std::shared_ptr<eng::LifeToken>>> initListeners_;
  std::vector<std::string> ready_;  // placements loaded and not yet shown
  BannerPosition bannerPos_ = BannerPosition::BOTTOM_CENTER;
  bool bannerLoaded_ = false, bannerShown_ = false;
  std::string bannerPlacement_;
  uint64_t bannerGeneration_ = 0;
  eng::Ref<eng::Object> bannerView_;
};

}  // namespace furrow::house
