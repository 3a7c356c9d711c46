// Carried by a rewarded-video button of the menu: its press (bound after the
// button's IdSetter.GetId) asks the advertising manager for a video. Without
// a live manager nothing happens.
#pragma once
#include "engine/core/Component.h"

class RewardedVideoButton : public eng::Component {
 public:
  void ShowVideo();
};
