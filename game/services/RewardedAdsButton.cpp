/*
 * Ties one button to one placement through a cycle: awake fixes the identifier and greys the
 * button, LoadAd asks for the placement, OnAdLoaded enables the press, and a press runs ShowAd. A
 * completed video asks for the next load. The first LoadAd must come from outside the class, after
 * awake has set _adUnitId.
 */
#include "game/services/RewardedAdsButton.h"

#include "engine/core/Runtime.h"

using namespace furrow::house;

void RewardedAdsButton::awake() {
  _adUnitId = _androidAdUnitId;
  if (_showAdButton.alive()) _showAdButton->interactable = false;
}

void RewardedAdsButton::LoadAd() {
  rt().log().write("Loading Ad: " + _adUnitId);
  HouseAds::of(rt()).secondary().Load(_adUnitId, this);
}

void RewardedAdsButton::OnAdLoaded(const std::string& placement) {
  rt().log().write("Ad Loaded: " + placement);
  if (placement != _adUnitId) return;
  // One ShowAd on the press however often the placement loads.
  if (!listening_) {
    listening_ = true;
    // The listener holds its own copy of the token, so a press can test that the component is
    // alive before it reads removed_; the order of the two tests matters.
    auto life = lifeToken();
    _showAdButton->addListener([this, life] {
      if (life->alive && !removed_) ShowAd();
    });
  }
  _showAdButton->interactable = true;
}

void RewardedAdsButton::ShowAd() {
  _showAdButton->interactable = false;
  HouseAds::of(rt()).secondary().Show(_adUnitId, this);
}

void RewardedAdsButton::OnAdFailedToLoad(const std::string& placement, LoadError error, const std::string& message) {
  rt().log().write("Error loading Ad Unit " + placement + ": " + name(error) + " - " + message);
}

void RewardedAdsButton::OnShowFailure(const std::string& placement, ShowError error, const std::string& message) {
  rt().log().write("Error showing Ad Unit " + placement + ": " + name(error) + " - " + message);
}

void RewardedAdsButton::OnShowComplete(const std::string& placement, ShowCompletionState state) {
  if (placement != _adUnitId || state != ShowCompletionState::COMPLETED) return;
  rt().log().write("Pranz Ads Rewarded Ad Completed");
  HouseAds::of(rt()).secondary().Load(_adUnitId, this);
}

void RewardedAdsButton::onDestroy() { removed_ = true; }
