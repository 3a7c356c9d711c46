// The secondary service: placements by game identifier, their loads, shows
// and banner, answering through the house-ads system.
#include "game/services/SecondaryAds.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "game/services/HouseAds.h"

namespace furrow::house {

namespace {

std::string lower(std::string s) {
  // std::tolower is undefined for negative values other than EOF, which a signed char gives for
  // non-ASCII bytes, hence the cast to unsigned char.
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

const char* name(InitError e) { return e == InitError::INVALID_ARGUMENT ? "INVALID_ARGUMENT" : "INTERNAL_ERROR"; }
const char* name(LoadError e) {
  switch (e) {
    case LoadError::NOT_INITIALIZED: return "NOT_INITIALIZED";
    case LoadError::NO_FILL: return "NO_FILL";
    case LoadError::INVALID_ARGUMENT: return "INVALID_ARGUMENT";
    case LoadError::INTERNAL_ERROR: return "INTERNAL_ERROR";
  }
  return "INTERNAL_ERROR";
}
const char* name(ShowError e) {
  switch (e) {
    case ShowError::NOT_INITIALIZED: return "NOT_INITIALIZED";
    case ShowError::NOT_READY: return "NOT_READY";
    case ShowError::ALREADY_SHOWING: return "ALREADY_SHOWING";
    case ShowError::INVALID_ARGUMENT: return "INVALID_ARGUMENT";
    case ShowError::INTERNAL_ERROR: return "INTERNAL_ERROR";
  }
  return "INTERNAL_ERROR";
}
const char* name(ShowCompletionState s) {
  switch (s) {
    case ShowCompletionState::COMPLETED: return "COMPLETED";
    case ShowCompletionState::SKIPPED: return "SKIPPED";
    case ShowCompletionState::UNKNOWN: return "UNKNOWN";
  }
  return "UNKNOWN";
}

bool SecondaryAds::isRewardedPlacement(const std::string& placement) const {
  if (std::find(rewardedPlacements.begin(), rewardedPlacements.end(), placement) != rewardedPlacements.end()) return true;
  // Case is ignored: "Rewarded_Android" becomes "rewarded_android", which contains "reward", so it
  // counts even with an empty rewardedPlacements.
  return lower(placement).find("reward") != std::string::npos;
}

bool SecondaryAds::placementReady(const std::string& placement) const {
  return std::find(ready_.begin(), ready_.end(), placement) != ready_.end();
}

void SecondaryAds::Initialize(const std::string& gameId, bool testMode, InitListener* listener) {
  // The general token serves when there is no listener or it is not a Lifetime; otherwise the
  // listener's own token goes with the answer.
  std::shared_ptr<eng::LifeToken> life = HouseAds::always();
  if (auto* l = dynamic_cast<eng::Lifetime*>(listener)) life = l->lifeToken();
  if (gameId.empty()) {
    s_->later(0, life, "house ads: secondary initialisation", [listener] {
      if (listener) listener->OnInitializationFailed(InitError::INVALID_ARGUMENT, "The game identifier is empty");
    });
    return;
  }
  // A call after start-up only gets its answer; its gameId and testMode are ignored.
  if (initialized_) {
    s_->later(0, life, "house ads: secondary initialisation", [listener] {
      if (listener) listener->OnInitializationComplete();
    });
    return;
  }
  // Queued before the initializing_ test, so a second caller during start-up is answered by the
  // step already pending. The first call's gameId and testMode stay in force.
  if (listener) initListeners_.push_back({listener, life});
  if (initializing_) return;
  initializing_ = true;
  gameId_ = gameId;
  testMode_ = testMode;
  s_->later(s_->settings.loadDelay, HouseAds::always(), "house ads: secondary initialisation", [this] {
    // The flags change before the callbacks, so a listener that calls Load from
    // OnInitializationComplete reaches startLoad directly instead of waitingForInit_.
    initialized_ = true;
    initializing_ = false;
    // Moving the list into a local keeps the loop on a vector that no callback can change.
    auto listeners = std::move(initListeners_);
    initListeners_.clear();
    for (auto& [l, life] : listeners)
      if (life->alive) s_->rt().guard("house ads: secondary initialisation", [l = l] { l->OnInitializationComplete(); });
    auto waiting = std::move(waitingForInit_);
    waitingForInit_.clear();
    for (auto& p : waiting) startLoad(std::move(p));
  });
}

void SecondaryAds::Load(const std::string& placement, LoadListener* listener) {
  PendingLoad p{placement, listener, HouseAds::always()};
  if (auto* l = dynamic_cast<eng::Lifetime*>(listener)) p.life = l->lifeToken();
  // Loads asked for before the service is up are answered once it is.
  if (!initialized_) {
    waitingForInit_.push_back(std::move(p));
    return;
  }
  startLoad(std::move(p));
}

void SecondaryAds::startLoad(PendingLoad p) {
  // The fill is drawn when this step runs, not when Load is called, so a fill setting changed
  // during the delay counts.
  s_->later(s_->settings.loadDelay, p.life, "house ads: placement loaded", [this, p] {
    if (p.placement.empty()) {
      if (p.listener) p.listener->OnAdFailedToLoad(p.placement, LoadError::INVALID_ARGUMENT, "The placement is empty");
      return;
    }
    // A placement that is already ready skips the draw and is not added again. Loading "A" twice
    // leaves one entry and answers OnAdLoaded both times; a second entry would let one Show leave
    // "A" still ready.
    if (!placementReady(p.placement) && !s_->drawFill(HouseAds::Service::Secondary)) {
      if (p.listener) p.listener->OnAdFailedToLoad(p.placement, LoadError::NO_FILL, "No fill for this placement");
      return;
    }
    if (!placementReady(p.placement)) ready_.push_back(p.placement);
    if (p.listener) p.listener->OnAdLoaded(p.placement);
  });
}

void SecondaryAds::Show(const std::string& placement, ShowListener* listener) {
  std::shared_ptr<eng::LifeToken> life = HouseAds::always();
  if (auto* l = dynamic_cast<eng::Lifetime*>(listener)) life = l->lifeToken();
  auto fail = [&](ShowError e, std::string msg) {
    // The inner lambda copies what it needs because it runs after Show has returned; the outer one
    // may capture by reference since it is called only within Show.
    s_->later(0, life, "house ads: placement show failed", [listener, placement, e, msg] {
      if (listener) listener->OnShowFailure(placement, e, msg);
    });
  };
  const bool rewarded = isRewardedPlacement(placement);
  // The first test that holds picks the error: an empty placement before initialisation gives
  // NOT_INITIALIZED, not INVALID_ARGUMENT.
  if (!initialized_) return fail(ShowError::NOT_INITIALIZED, "The service is not initialised");
  if (placement.empty()) return fail(ShowError::INVALID_ARGUMENT, "The placement is empty");
  if (s_->fullScreenShowing()) return fail(ShowError::ALREADY_SHOWING, "Another ad is on screen");
  if (!placementReady(placement)) return fail(ShowError::NOT_READY, "The placement is not loaded");
  // Rewarded placements are exempt from the hold-back. The test comes before the erase, so a
  // held-back placement stays ready for a later Show.
  if (!rewarded && !s_->interstitialAllowed()) return fail(ShowError::NOT_READY, s_->interstitialHeldBackReason());
  // The readiness test above ensures find does not return end(), which erase must not be given.
  // Each successful load pays for one show.
  ready_.erase(std::find(ready_.begin(), ready_.end(), placement));
  HouseAds::FullScreen f;
  f.kind = rewarded ? HouseAds::FullScreenKind::Rewarded : HouseAds::FullScreenKind::Interstitial;
  // These two callbacks are handed over inside f without a separate token, so they test life
  // themselves.
  f.onEnd = [listener, life, placement](ShowCompletionState state) {
    if (listener && life->alive) listener->OnShowComplete(placement, state);
  };
  f.onClick = [listener, life, placement] {
    if (listener && life->alive) listener->OnShowClick(placement);
  };
  s_->present(std::move(f));
  s_->later(0, life, "house ads: placement show started", [listener, placement] {
    if (listener) listener->OnShowStart(placement);
  });
}

void SecondaryAds::ShowBanner(const std::string& placement) {
  bannerShown_ = true;
  bannerPlacement_ = placement;
  // Each ShowBanner and HideBanner raises the generation, which makes older delayed steps stale.
  // From zero, show, hide, show gives 1, 2, 3, and only the step holding 3 goes on.
  uint64_t gen = ++bannerGeneration_;
  s_->later(s_->settings.loadDelay, HouseAds::always(), "house ads: secondary banner", [this, gen] {
    if (gen != bannerGeneration_ || !bannerShown_) return;
    // These tests come before removeView, so a failed draw leaves an earlier banner in place.
    if (!initialized_ || bannerPlacement_.empty() || !s_->drawFill(HouseAds::Service::Secondary)) return;
    bannerLoaded_ = true;
    s_->removeView(bannerView_);
    AdPosition pos = AdPosition::Top;
    // The position is read when the step runs: a SetBannerPosition during the delay still counts,
    // while a later one needs another ShowBanner.
    switch (bannerPos_) {
      case BannerPosition::TOP_CENTER: pos = AdPosition::Top; break;
      case BannerPosition::TOP_LEFT: pos = AdPosition::TopLeft; break;
      case BannerPosition::TOP_RIGHT: pos = AdPosition::TopRight; break;
      case BannerPosition::BOTTOM_CENTER: pos = AdPosition::Bottom; break;
      case BannerPosition::BOTTOM_LEFT: pos = AdPosition::BottomLeft; break;
      case BannerPosition::BOTTOM_RIGHT: pos = AdPosition::BottomRight; break;
      case BannerPosition::CENTER: pos = AdPosition::Center; break;
    }
    bannerView_ = s_->buildBanner("HouseBannerSecondary", 320, 50, pos, [] {});
  });
}

void SecondaryAds::HideBanner() {
  bannerShown_ = false;
  ++bannerGeneration_;
  s_->removeView(bannerView_);
}

bool SecondaryAds::bannerOnScreen() const { return bannerView_.alive(); }

}  // namespace furrow::house
