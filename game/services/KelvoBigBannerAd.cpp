/*
 * Enabling turns the style number into a banner size and requests that banner from the ads
 * manager; disabling destroys the banner the manager holds at that moment.
 */
#include "game/services/KelvoBigBannerAd.h"

#include "engine/core/Runtime.h"
#include "game/services/AdsManager.h"

using namespace furrow::house;

AdSize eng::Codec<AdSize>::fromName(const std::string& s) {
  if (s == "Banner") return AdSize::Banner();
  if (s == "MediumRectangle") return AdSize::MediumRectangle();
  if (s == "SmartBanner") return AdSize::SmartBanner();
  throw FieldError("unknown banner size '" + s + "' (one of: Banner, MediumRectangle, SmartBanner)");
}

void KelvoBigBannerAd::setBannerSize() {
  switch (bannerstyle) {
    case banner: size = AdSize::Banner(); break;
    case bigbanner: size = AdSize::MediumRectangle(); break;
    case smartbanner: size = AdSize::SmartBanner(); break;
    // An unlisted style keeps the size set before.
    default: break;
  }
}

void KelvoBigBannerAd::onEnable() { BigBanner(); }

void KelvoBigBannerAd::BigBanner() {
  setBannerSize();
  rt().log().write("KelvoBigBannerAd Script " + size.toString());
  if (!AdsManager::Instance.alive()) return;
  // The range is checked before the cast: 6 passes as the last position, while 7 or -1 falls back
  // to Top.
  AdPosition pos = adPosition >= 0 && adPosition <= 6 ? static_cast<AdPosition>(adPosition) : AdPosition::Top;
  AdsManager::Instance->RequestBanner(size, pos);
}

void KelvoBigBannerAd::onDisable() {
  if (AdsManager::Instance.alive() && AdsManager::Instance->bannerView) AdsManager::Instance->bannerView->Destroy();
}
