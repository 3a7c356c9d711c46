// Relays the primary service's earned reward to a scene event (bound in the
// scene to the reward dispatcher, for instance) and starts rewarded videos.
// It listens from one second after its object becomes active until it
// becomes inactive.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Event.h"

class RewaredAdsEvents : public eng::Component {
 public:
  eng::EventList onRewardedAdsDisplayed;

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  void UserEnared();
  void OnRewardedAdsDisplayed();
  void ShowRewaredAd();

 private:
  int listener_ = 0;  // id in the manager's reward listeners; 0 when not listening
};
