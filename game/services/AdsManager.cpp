#include "game/services/AdsManager.h"

// The manager is created by the splash scene's advertising object; until
// then Instance stays empty and every request is skipped by its caller.
eng::Ref<AdsManager> AdsManager::Instance;

void AdsManager::ShowInterstialAds() {}
void AdsManager::TopAdeptiveBanner() {}
void AdsManager::ShowRewardedAds() {}
