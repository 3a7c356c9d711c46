/*
 * A delayed UserEnared subscribes to the manager's reward event, and each reward is passed on to
 * the scene's event list. The stored id decides whether there is anything to undo, so onDestroy
 * can simply repeat onDisable.
 */
#include "game/services/RewaredAdsEvents.h"

#include "engine/core/Runtime.h"
#include "game/services/AdsManager.h"

void RewaredAdsEvents::onEnable() { invoke("UserEnared", 1.0); }

void RewaredAdsEvents::UserEnared() {
  // The delayed call outlives a disable: listen only while active, and once.
  if (!isActiveAndEnabled() || listener_ != 0) return;
  auto life = lifeToken();
  listener_ = AdsManager::Instance->OnUserEarnedReward.add([this, life] {
    if (life->alive) OnRewardedAdsDisplayed();
  });
}

void RewaredAdsEvents::onDisable() {
  // The manager may be gone first, so it is tested before the removal.
  if (listener_ != 0 && AdsManager::Instance.alive()) AdsManager::Instance->OnUserEarnedReward.remove(listener_);
  listener_ = 0;
}

void RewaredAdsEvents::onDestroy() { onDisable(); }

void RewaredAdsEvents::OnRewardedAdsDisplayed() {
  if (!onRewardedAdsDisplayed.empty()) onRewardedAdsDisplayed.invoke(rt());
}

void RewaredAdsEvents::ShowRewaredAd() { AdsManager::Instance->ShowRewardedAds(); }
