// The reward dispatcher: when a rewarded video has been watched to its end
// the advertising manager calls OnEndRewardedAds, which grants the reward of
// the ID selected last (0-27; any other ID grants nothing): the preference
// store first, then the screen that shows it, when that screen is live.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Text.h"

class RewardManager : public eng::Component {
 public:
  static eng::Ref<RewardManager> Instance;  // the dispatcher created last

  int _ID = 0;                   // the selected reward ID; kept after a reward
  eng::Ref<eng::Text> coinText;  // refreshed by reward 0
  // The button whose IdSetter selected the reward last; a one-time offer
  // (the doubled level coins) takes it away once granted.
  eng::Ref<eng::Object> offeredBy;

  void awake() override;
  void OnEndRewardedAds();
};

// Carried by a reward button: its press selects the button's reward.
class IdSetter : public eng::Component {
 public:
  int ID = 0;  // reward ID 0-27

  void GetId();
};
