/*
 * Plays the click, then requests the video; RewardManager grants the reward.
 */
#include "game/frontend/RewardedVideoButton.h"

#include "game/progress/SceneObjects.h"
#include "game/services/AdsManager.h"

void RewardedVideoButton::ShowVideo() {
  furrow::playClick(rt());
  furrow::askRewardedVideo();
}
