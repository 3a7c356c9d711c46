/*
 * Drives the secondary ad service and listens to its answers. Waking requests a first load and
 * takes the identifiers from the settings asset; starting initializes the service and loads the
 * rewarded placement, so waking must come first. The service's answers become diagnostic lines,
 * except a completed rewarded show, which grants the reward and requests the next load.
 */
#include "game/services/KelvoScript.h"

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "game/services/AdsIDS.h"
#include "game/services/RewardHook.h"

using namespace furrow::house;

eng::Ref<KelvoScript> KelvoScript::Instance;
std::vector<std::function<void(const std::string&)>> KelvoScript::OnDebugLog;

namespace {
const char* platformName() {
#if defined(__ANDROID__)
  // Android is tested first because its compilers define __linux__ as well, so the other order
  // would report Linux.
  return "Android";
#elif defined(__linux__)
  return "Linux";
#elif defined(_WIN32)
  return "Windows";
#elif defined(__APPLE__)
  return "macOS";
#else
  return "This platform";
#endif
}
}  // namespace

SecondaryAds& KelvoScript::ads() const { return HouseAds::of(rt()).secondary(); }

void KelvoScript::takeIds() {
  // Dereferences the instance unchecked, so call this only once it is known to exist.
  const AdsIDS& ids = *AdsIDS::instance;
  GAME_ID = ids.PranzAdsID;
  VIDEO_PLACEMENT = ids.InterstialPlaceMentID;
  REWARDED_VIDEO_PLACEMENT = ids.RewardedPlacementId;
  BANNER_PLACEMENT = ids.placementIdBanner;
}

void KelvoScript::awake() {
  rt().dontDestroyOnLoad(object());
  // These two still use the fields' first values.
  ads().Load(VIDEO_PLACEMENT, this);
  _adUnitId = REWARDED_VIDEO_PLACEMENT;
  if (AdsIDS::instance) {
    rt().log().write("AdsIDS.instance Has Been Found");
    takeIds();
  } else {
    rt().log().write("AdsIDS.instance cannot be found");
    // When this load fails too, the placement fields keep their defaults and GAME_ID keeps the
    // value it had.
    if (AdsIDS::Load(rt())) {
      takeIds();
      rt().log().write("AdsIDS.instance Has Been Re Assigned and Managed Successfully");
    }
  }
}

void KelvoScript::start() {
  // Without the settings asset the game shows no ads at all.
  if (AdsIDS::instance && ads().IsSupported()) {
    rt().log().write(std::string(platformName()) + " supports the house ads");
    ads().Initialize(GAME_ID, testMode, this);
    ads().Load(_adUnitId, this);
  }
  // Set even when ads are not started, so callers can reach the wrapper either way; before start
  // runs they find no instance from this object.
  Instance = eng::Ref<KelvoScript>(this, "KelvoScript.Instance");
}

void KelvoScript::ShowIntertitialPranz() {
  ads().Show(VIDEO_PLACEMENT, this);
  // The next load is requested straight after the show call, without waiting for the ad to end.
  ads().Load(VIDEO_PLACEMENT, this);
}
void KelvoScript::LoadNonRewardedAd() { ads().Load(VIDEO_PLACEMENT, this); }
void KelvoScript::LoadRewardedAd() { ads().Load(REWARDED_VIDEO_PLACEMENT, this); }
void KelvoScript::ShowRewardedAd() { ads().Show(REWARDED_VIDEO_PLACEMENT, this); }
void KelvoScript::ShowPranzRewardedVideo() { ads().Show(REWARDED_VIDEO_PLACEMENT); }

void KelvoScript::ToggleBanner() {
  // The flag flips first: starting from false, the first call shows the banner and the second
  // hides it.
  showBanner = !showBanner;
  if (showBanner) ads().ShowBanner(BANNER_PLACEMENT);
  else ads().HideBanner();
}

void KelvoScript::OnGameIDFieldChanged(std::string text) { GAME_ID = std::move(text); }

void KelvoScript::DebugLog(const std::string& text) {
  // Iterates over a copy, so a listener that adds or removes entries cannot invalidate the loop.
  auto fns = OnDebugLog;
  for (auto& fn : fns) rt().guard("KelvoScript.OnDebugLog", [&] { fn(text); });
  rt().log().write(text);
}

void KelvoScript::OnInitializationComplete() { DebugLog("Init Success"); }
void KelvoScript::OnInitializationFailed(InitError error, const std::string& message) {
  DebugLog(std::string("Init Failed: [") + name(error) + "]: " + message);
}
void KelvoScript::OnAdLoaded(const std::string& placement) { DebugLog("Load Success: " + placement); }
void KelvoScript::OnAdFailedToLoad(const std::string& placement, LoadError error, const std::string& message) {
  DebugLog(std::string("Load Failed: [") + name(error) + ":" + placement + "] " + message);
}
void KelvoScript::OnShowFailure(const std::string&, ShowError error, const std::string& message) {
  DebugLog(std::string("OnPranzAdsShowFailure: [") + name(error) + "]: " + message);
}
void KelvoScript::OnShowStart(const std::string& placement) { DebugLog("OnPranzAdsShowStart: " + placement); }
void KelvoScript::OnShowClick(const std::string& placement) { DebugLog("OnPranzAdsShowClick: " + placement); }

void KelvoScript::OnShowComplete(const std::string& placement, ShowCompletionState state) {
  // A skipped show, or one of another placement, ends here with no reward and no reload.
  if (placement != _adUnitId || state != ShowCompletionState::COMPLETED) return;
  rt().log().write("Pranz Ads Rewarded Ad Completed");
  rt().guard(this, "OnShowComplete", [] { furrow::grantReward(); });
  ads().Load(_adUnitId, this);
}
