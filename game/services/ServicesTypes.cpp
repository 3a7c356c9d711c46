/*
 * Fills the type registry with the service components. Each chain names a type and then ties text
 * names to its fields and operations through member pointers; the Instance statics of AdsManager
 * and KelvoScript are added by address. The text is what a lookup by name has to match, so odd
 * spellings are part of the names and must be kept when a C++ member is renamed.
 */
#include "engine/core/TypeRegistry.h"
#include "game/GameTypes.h"
#include "game/services/AdsManager.h"
#include "game/services/BrowserNotice.h"
#include "game/services/KelvoBigBannerAd.h"
#include "game/services/KelvoScript.h"
#include "game/services/RewardedAdsButton.h"
#include "game/services/RewaredAdsEvents.h"
#include "game/services/glimwortSetup.h"

namespace furrow {

// Removing or renaming a member breaks the build here, but a mistyped string still compiles, so
// check the text by hand when adding an entry.
void registerServicesTypes(eng::TypeRegistry& t) {
  t.add<BrowserNotice>("BrowserNotice")
      .field("time", &BrowserNotice::time)
      .op("Show", &BrowserNotice::Show)
      .op("Hide", &BrowserNotice::Hide);

  // OnDependencyStatus takes the status as text, so a call by name follows the same branch as the
  // real answer.
  t.add<glimwortSetup>("glimwortSetup")
      .field("app", &glimwortSetup::app)
      .op("OnDependencyStatus", &glimwortSetup::OnDependencyStatus);

  // "WaitForAd" is the one operation whose text differs from its member: it runs StartWaitForAd.
  t.add<AdsManager>("AdsManager")
      .field("kelvoAapID", &AdsManager::kelvoAapID)
      .field("kelvoBannerID", &AdsManager::kelvoBannerID)
      .field("kelvoBigBannerID", &AdsManager::kelvoBigBannerID)
      .field("kelvoAdeptiveBannerID", &AdsManager::kelvoAdeptiveBannerID)
      .field("kelvoIntertestialID", &AdsManager::kelvoIntertestialID)
      .field("kelvoRewadedAdId", &AdsManager::kelvoRewadedAdId)
      .field("appOpenId", &AdsManager::appOpenId)
      .field("PranzAdsID", &AdsManager::PranzAdsID)
      .field("InterstialsAdsPlaceMentID", &AdsManager::InterstialsAdsPlaceMentID)
      .field("RewardedPlacementId", &AdsManager::RewardedPlacementId)
      .field("_adUnitId", &AdsManager::_adUnitId)
      .field("PranzTestAds", &AdsManager::PranzTestAds)
      .field("adsEnabled", &AdsManager::adsEnabled)
      .field("showAppOpen", &AdsManager::showAppOpen)
      .field("AdsBreak", &AdsManager::AdsBreak)
      .field("isShowingAd", &AdsManager::isShowingAd)
      .op("ShowInterstialAds", &AdsManager::ShowInterstialAds)
      .op("TopAdeptiveBanner", &AdsManager::TopAdeptiveBanner)
      .op("ShowRewardedAds", &AdsManager::ShowRewardedAds)
      .op("TopBannerKelvo", &AdsManager::TopBannerKelvo)
      .op("DestoryBanner", &AdsManager::DestoryBanner)
      .op("TopBannerPranz", &AdsManager::TopBannerPranz)
      .op("DestroyBannerPranz", &AdsManager::DestroyBannerPranz)
      .op("ShowIntertitialPranz", &AdsManager::ShowIntertitialPranz)
      .op("ShowKelvoRewardAds", &AdsManager::ShowKelvoRewardAds)
      .op("ShowPranzRewardedVideo", &AdsManager::ShowPranzRewardedVideo)
      .op("RequestInterstitial", &AdsManager::RequestInterstitial)
      .op("RequestRewardedVideo", &AdsManager::RequestRewardedVideo)
      .op("RequestAdeptiveBanner", &AdsManager::RequestAdeptiveBanner)
      .op("MainKelvo", &AdsManager::MainKelvo)
      .op("WaitForAd", &AdsManager::StartWaitForAd)
      .op("LoadAd", &AdsManager::LoadAd)
      .op("ShowAdIfAvailable", &AdsManager::ShowAdIfAvailable);
  // The address of the static is passed, so no manager has to exist yet when the types are
  // registered.
  t.addStatic("AdsManager.Instance", &AdsManager::Instance);

  t.add<KelvoBigBannerAd>("KelvoBigBannerAd")
      .field("adPosition", &KelvoBigBannerAd::adPosition)
      .field("bannerstyle", &KelvoBigBannerAd::bannerstyle)
      .field("size", &KelvoBigBannerAd::size)
      .op("BigBanner", &KelvoBigBannerAd::BigBanner)
      .op("setBannerSize", &KelvoBigBannerAd::setBannerSize);

  // The field and the operation differ only in the case of their first letter: the field is the
  // event list, the operation the method that invokes it. Calling UserEnared by name subscribes at
  // once, without the one-second wait, provided the component is active and not already listening.
  t.add<RewaredAdsEvents>("RewaredAdsEvents")
      .field("onRewardedAdsDisplayed", &RewaredAdsEvents::onRewardedAdsDisplayed)
      .op("UserEnared", &RewaredAdsEvents::UserEnared)
      .op("OnRewardedAdsDisplayed", &RewaredAdsEvents::OnRewardedAdsDisplayed)
      .op("ShowRewaredAd", &RewaredAdsEvents::ShowRewaredAd);

  // Some operation names, such as ShowIntertitialPranz, also appear under AdsManager; each belongs
  // to its own type, so the two do not clash.
  t.add<KelvoScript>("KelvoScript")
      .field("GAME_ID", &KelvoScript::GAME_ID)
      .field("BANNER_PLACEMENT", &KelvoScript::BANNER_PLACEMENT)
      .field("VIDEO_PLACEMENT", &KelvoScript::VIDEO_PLACEMENT)
      .field("REWARDED_VIDEO_PLACEMENT", &KelvoScript::REWARDED_VIDEO_PLACEMENT)
      .field("_adUnitId", &KelvoScript::_adUnitId)
      .field("testMode", &KelvoScript::testMode)
      .field("showBanner", &KelvoScript::showBanner)
      .op("ShowIntertitialPranz", &KelvoScript::ShowIntertitialPranz)
      .op("LoadNonRewardedAd", &KelvoScript::LoadNonRewardedAd)
      .op("LoadRewardedAd", &KelvoScript::LoadRewardedAd)
      .op("ShowRewardedAd", &KelvoScript::ShowRewardedAd)
      .op("ShowPranzRewardedVideo", &KelvoScript::ShowPranzRewardedVideo)
      .op("ToggleBanner", &KelvoScript::ToggleBanner)
      .op("OnGameIDFieldChanged", &KelvoScript::OnGameIDFieldChanged);
  t.addStatic("KelvoScript.Instance", &KelvoScript::Instance);

  // awake overwrites _adUnitId with _androidAdUnitId, so a value meant to last must be set in the
  // latter. ShowAd called by name skips the button, yet the service still answers NOT_READY for a
  // placement that is not loaded.
  t.add<RewardedAdsButton>("RewardedAdsButton")
      .field("_showAdButton", &RewardedAdsButton::_showAdButton)
      .field("_androidAdUnitId", &RewardedAdsButton::_androidAdUnitId)
      .field("_iOSAdUnitId", &RewardedAdsButton::_iOSAdUnitId)
      .field("_adUnitId", &RewardedAdsButton::_adUnitId)
      .op("LoadAd", &RewardedAdsButton::LoadAd)
      .op("ShowAd", &RewardedAdsButton::ShowAd);
}

}  // namespace furrow
