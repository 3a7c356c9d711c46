// The primary service's ads: banners, interstitials, rewarded videos and
// app-open ads, each answering through the house-ads system.
#include "game/services/PrimaryAds.h"

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "game/services/HouseAds.h"

namespace furrow::house {

BannerView::BannerView(HouseAds& s, std::string unit, AdSize size, AdPosition pos)
    : s_(&s), unit_(std::move(unit)), size_(std::move(size)), pos_(pos) {}

void BannerView::LoadAd() {
  if (destroyed_) return;
  // Each load takes a new number, and its answer counts only while that number is current. Two
  // quick calls take 1 and 2; the first answer finds 1 against 2 and is dropped.
  uint64_t gen = ++generation_;
  auto self = shared_from_this();
  s_->later(s_->settings.loadDelay, HouseAds::always(), "house ads: banner loaded", [self, gen] {
    BannerView& b = *self;
    if (b.destroyed_ || gen != b.generation_) return;
    // An empty unit is tested first, so it fails without drawing a fill. A failed reload returns
    // before the view is touched, leaving an earlier creative on screen.
    if (b.unit_.empty() || !b.s_->drawFill(HouseAds::Service::Primary)) {
      b.OnAdFailedToLoad.raise(b.unit_.empty() ? "Ad unit id is empty" : "No fill");
      return;
    }
    b.loaded_ = true;
    b.s_->removeView(b.view_);
    // The click handler holds the banner weakly; a strong pointer would keep the banner alive as
    // long as the handler exists.
    std::weak_ptr<BannerView> weak = self;
    b.view_ = b.s_->buildBanner(
        "HouseBanner", static_cast<float>(b.size_.width), static_cast<float>(b.size_.height), b.pos_, [weak] {
          auto k = weak.lock();
          if (!k || k->destroyed_) return;
          // A press opens the promotion and comes straight back to the game.
          k->s_->later(0, HouseAds::always(), "house ads: banner opening", [k] { k->OnAdOpening.raise(); });
          k->s_->later(0, HouseAds::always(), "house ads: banner closed", [k] { k->OnAdClosed.raise(); });
        });
    b.OnAdLoaded.raise();
  });
}

void BannerView::Destroy() {
  if (destroyed_) return;
  // Set before the cleanup, so a load still pending finds the flag and neither builds a view nor
  // raises a signal.
  destroyed_ = true;
  loaded_ = false;
  s_->removeView(view_);
  OnAdLoaded.clear();
  OnAdFailedToLoad.clear();
  OnAdOpening.clear();
  OnAdClosed.clear();
  // The service lets go of it; the caller's reference keeps it until dropped.
  auto& list = const_cast<std::vector<std::shared_ptr<BannerView>>&>(s_->banners());
  // Kept as the last step: if the list held the final reference, erasing it frees this object.
  list.erase(std::remove_if(list.begin(), list.end(), [this](const auto& b) { return b.get() == this; }), list.end());
}

float BannerView::GetHeightInPixels() const { return static_cast<float>(size_.height); }
float BannerView::GetWidthInPixels() const { return static_cast<float>(size_.width); }
bool BannerView::onScreen() const { return view_.alive(); }

void FullScreenAd::LoadAd() {
  // Repeated calls during a load are ignored, and a shown ad cannot be loaded again; the next one
  // needs a new object.
  if (loading_ || shown_) return;
  loading_ = true;
  s_->later(s_->settings.loadDelay, HouseAds::always(), "house ads: " + kind_ + " loaded",
            [this, self = shared_from_this()] {
              // Cleared before any signal is raised, so a failure handler can call LoadAd again at
              // once. The captured self keeps the ad alive until this answer.
              loading_ = false;
              if (unit_.empty() || !s_->drawFill(HouseAds::Service::Primary)) {
                OnAdFailedToLoad.raise(unit_.empty() ? "Ad unit id is empty" : "No fill");
                return;
              }
              loaded_ = true;
              OnAdLoaded.raise();
            });
}

void FullScreenAd::announceOpening() {
  s_->later(0, HouseAds::always(), "house ads: " + kind_ + " opening",
            [this, self = shared_from_this()] { OnAdOpening.raise(); });
}

// The cap is asked afresh at each call, so the result can change without a new load: a loaded ad
// reports false while held back and true again once the hold ends.
bool InterstitialAd::IsLoaded() const { return loaded_ && !shown_ && s_->interstitialAllowed(); }

void InterstitialAd::Show() {
  // A refused show is silent: no signal tells the caller, who has to ask IsLoaded first.
  if (!IsLoaded()) return;
  shown_ = true;
  HouseAds::FullScreen f;
  f.kind = HouseAds::FullScreenKind::Interstitial;
  // Watched and skipped endings both raise the same closed signal.
  f.onEnd = [this, self = shared_from_this()](ShowCompletionState) { OnAdClosed.raise(); };
  s_->present(std::move(f));
  announceOpening();
}

bool RewardedAd::IsLoaded() const { return loaded_ && !shown_; }

void RewardedAd::Show() {
  // The first matching reason wins, and an empty string means the ad may play.
  std::string why = !loaded_                  ? "The ad is not ready"
                    : shown_                  ? "The ad was already shown"
                    : s_->fullScreenShowing() ? "Another ad is on screen"
                                              : "";
  if (!why.empty()) {
    // The refusal is answered on a later tick, outside this call. shown_ stays unset, so an ad
    // refused because another was on screen can still be shown afterwards.
    s_->later(0, HouseAds::always(), "house ads: rewarded failed to show",
              [this, self = shared_from_this(), why] { OnAdFailedToShow.raise(why); });
    return;
  }
  shown_ = true;
  HouseAds::FullScreen f;
  f.kind = HouseAds::FullScreenKind::Rewarded;
  // The reward hangs on the watched callback and not on the end, so a skipped video raises only
  // OnAdClosed.
  f.onWatched = [this, self = shared_from_this()] { OnUserEarnedReward.raise(); };
  f.onEnd = [this, self = shared_from_this()](ShowCompletionState) { OnAdClosed.raise(); };
  s_->present(std::move(f));
  announceOpening();
}

void AppOpenAd::Load(HouseAds& s, const eng::Lifetime& owner, const std::string& unit, ScreenOrientation, LoadDone done) {
  // The task is tied to the caller's life token, unlike the other loads here: if the owner is gone
  // by then, done is not called.
  s.later(s.settings.loadDelay, owner.lifeToken(), "house ads: app-open loaded", [&s, unit, done] {
    if (unit.empty()) return done(nullptr, "Ad unit id is empty");
    if (!s.drawFill(HouseAds::Service::Primary)) return done(nullptr, "No fill");
    done(std::make_shared<AppOpenAd>(s, unit), {});
  });
}

void AppOpenAd::Show() {
  // No loaded check is needed for an ad obtained from Load, which creates one only after a fill.
  std::string why = shown_ ? "The ad was already shown" : s_->fullScreenShowing() ? "Another ad is on screen" : "";
  if (!why.empty()) {
    s_->later(0, HouseAds::always(), "house ads: app-open failed to present",
              [this, self = shared_from_this(), why] { OnAdFailedToPresentFullScreenContent.raise(why); });
    return;
  }
  shown_ = true;
  HouseAds::FullScreen f;
  f.kind = HouseAds::FullScreenKind::AppOpen;
  f.onEnd = [this, self = shared_from_this()](ShowCompletionState) { OnAdDidDismissFullScreenContent.raise(); };
  s_->present(std::move(f));
  // One task raises all three, so listeners get them in a fixed order: presented, impression,
  // paid.
  s_->later(0, HouseAds::always(), "house ads: app-open presented", [this, self = shared_from_this()] {
    OnAdDidPresentFullScreenContent.raise();
    OnAdDidRecordImpression.raise();
    // House ads earn nothing: the value is 0 in "no currency".
    OnPaidEvent.raise("XXX", 0);
  });
}

}  // namespace furrow::house
