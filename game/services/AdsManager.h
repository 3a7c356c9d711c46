// The advertising manager as the screens see it: three requests that return
// at once and return nothing. A screen calls them only after testing
// AdsManager::Instance with the alive test; with no live manager it does
// nothing instead.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class AdsManager : public eng::Component {
 public:
  static eng::Ref<AdsManager> Instance;

  void ShowInterstialAds();
  void TopAdeptiveBanner();
  void ShowRewardedAds();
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
