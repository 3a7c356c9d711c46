// The house-ads system: clock, fill, scheduled answers, fair play and the
// full-screen ad on screen. The creatives it shows are built in AdViews.cpp;
// the two services' operations are PrimaryAds.cpp and SecondaryAds.cpp.
#include "game/services/HouseAds.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace furrow::house {

// ============================================================ [value types]

const char* adPositionName(AdPosition p) {
  switch (p) {
    case AdPosition::Top: return "Top";
    case AdPosition::Bottom: return "Bottom";
    case AdPosition::TopLeft: return "TopLeft";
    case AdPosition::TopRight: return "TopRight";
    case AdPosition::BottomLeft: return "BottomLeft";
    case AdPosition::BottomRight: return "BottomRight";
    case AdPosition::Center: return "Center";
  }
  return "Top";
}

int AdSize::fullWidth() { return static_cast<int>(eng::UiSystem::refWidth); }
AdSize AdSize::Banner() { return {"Banner", 320, 50}; }
AdSize AdSize::MediumRectangle() { return {"MediumRectangle", 300, 250}; }
AdSize AdSize::SmartBanner() { return {"SmartBanner", fullWidth(), 50}; }
AdSize AdSize::AnchoredAdaptive(int width) {
  // Landscape: at most a leaderboard's width (728), so a top banner leaves the
  // screen's corners (coins, back buttons) free; 7 % of the width's worth of
  // height, between 50 and 90.
  width = std::min(width, kMaxAdaptiveWidth);
  int h = std::clamp(static_cast<int>(std::lround(width * 0.07)), 50, 90);
  return {"AnchoredAdaptive", width, h};
}
std::string AdSize::toString() const { return name + " " + std::to_string(width) + "x" + std::to_string(height); }

// ============================================================ [system]

HouseAds::HouseAds(eng::Runtime& rt)
    : rt_(&rt), secondary_(*this), utcBase_(std::chrono::system_clock::now()), rng_(std::random_device{}()) {
  // The window's focus is the application state on the desktop; the headless
  // platform has none, and the console's `ads background|foreground` drives it.
  if (auto* sdl = dynamic_cast<eng::SdlPlatform*>(&rt.platform()))
    focusListener_ =
        sdl->addFocusListener([this](bool on) { setAppState(on ? AppState::Foreground : AppState::Background); });
}

HouseAds::~HouseAds() {
  if (focusListener_)
    if (auto* sdl = dynamic_cast<eng::SdlPlatform*>(&rt_->platform())) sdl->removeFocusListener(focusListener_);
}

HouseAds& HouseAds::of(eng::Runtime& rt) {
  if (auto* s = rt.system<HouseAds>()) return *s;
  return rt.addSystem(std::make_unique<HouseAds>(rt));
}

std::shared_ptr<eng::LifeToken> HouseAds::always() {
  static auto token = std::make_shared<eng::LifeToken>();
  return token;
}

double HouseAds::now() const { return rt_->realTime() + clockShift_; }

std::chrono::system_clock::time_point HouseAds::utcNow() const {
  return utcBase_ + std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(now()));
}

bool HouseAds::drawFill(Service s) {
  Fill f = s == Service::Primary ? fillPrimary_ : fillSecondary_;
  if (f != Fill::Auto) return f == Fill::On;
  return std::uniform_real_distribution<double>(0.0, 1.0)(rng_) < settings.fillRate;
}

void HouseAds::setHost(eng::Object* host) { host_ = eng::Ref<eng::Object>(host, "house ads host"); }

eng::Object& HouseAds::host() {
  if (!host_.alive()) {
    // No manager object to live under: a surviving object of our own.
    eng::Object& o = rt_->createObject("HouseAds");
    rt_->dontDestroyOnLoad(o);
    host_ = eng::Ref<eng::Object>(&o, "HouseAds");
  }
  return *host_;
}

void HouseAds::setAppState(AppState s) {
  state_ = s;
  rt_->guard("house ads: application state", [&] { appState_.raise(s); });
}

bool HouseAds::interstitialAllowed() const { return interstitialHeldBackReason().empty(); }

std::string HouseAds::interstitialHeldBackReason() const {
  double t = now();
  if (screen_) return "another ad is on screen";
  if (t - lastInterstitial_ < settings.interstitialCap)
    return "an interstitial was shown less than " + eng::formatFloat(settings.interstitialCap) + " s ago";
  if (t - lastRewardedEnd_ < settings.interstitialCap)
    return "a rewarded video ended less than " + eng::formatFloat(settings.interstitialCap) + " s ago";
  return {};
}

void HouseAds::later(double delay, std::shared_ptr<eng::LifeToken> owner, std::string who, std::function<void()> fn) {
  tasks_.push_back(Task{now() + std::max(0.0, delay), ++taskOrder_, std::move(owner), std::move(who), std::move(fn)});
}

void HouseAds::frameEnd(eng::Runtime&) {
  // Answers due now, in the order they were asked for; tasks added by a
  // handler wait for the next tick.
  double t = now();
  std::vector<Task> due;
  for (auto it = tasks_.begin(); it != tasks_.end();) {
    if (it->due <= t + 1e-9) {
      due.push_back(std::move(*it));
      it = tasks_.erase(it);
    } else {
      ++it;
    }
  }
  std::sort(due.begin(), due.end(),
            [](const Task& a, const Task& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
  for (auto& task : due)
    if (task.owner && task.owner->alive) rt_->guard(task.who, task.fn);
  tickScreen();
}

void HouseAds::sceneUnloading(eng::Runtime&) {
  // A banner belongs to the screen that asked for it: it leaves with its
  // scene (the menu asks again each time it opens). A load still on its way
  // is dropped too: its answer would put the banner over the next scene.
  for (auto& b : banners_) {
    removeView(b->view_);
    b->loaded_ = false;
    ++b->generation_;
  }
  // Views nobody refers to any more can go now that they are off the screen.
  banners_.erase(std::remove_if(banners_.begin(), banners_.end(), [](const auto& b) { return b.use_count() == 1; }),
                 banners_.end());
  removeView(secondary_.bannerView_);
  secondary_.bannerShown_ = false;
  ++secondary_.bannerGeneration_;
}

void HouseAds::initializePrimary(const eng::Lifetime& owner, std::function<void()> done) {
  if (primaryInitialized_) {
    later(0, owner.lifeToken(), "house ads: primary initialised", std::move(done));
    return;
  }
  primaryWaiting_.push_back({owner.lifeToken(), std::move(done)});
  if (primaryInitializing_) return;
  primaryInitializing_ = true;
  later(settings.loadDelay, always(), "house ads: primary initialised", [this] {
    primaryInitialized_ = true;
    auto waiting = std::move(primaryWaiting_);
    primaryWaiting_.clear();
    for (auto& [life, fn] : waiting)
      if (life->alive) rt_->guard("house ads: primary initialised", fn);
  });
}

std::shared_ptr<BannerView> HouseAds::createBanner(const std::string& unit, const AdSize& size, AdPosition pos) {
  auto b = std::make_shared<BannerView>(*this, unit, size, pos);
  trackBanner(b);
  return b;
}
std::shared_ptr<InterstitialAd> HouseAds::createInterstitial(const std::string& unit) {
  return std::make_shared<InterstitialAd>(*this, unit);
}
std::shared_ptr<RewardedAd> HouseAds::createRewarded(const std::string& unit) {
  return std::make_shared<RewardedAd>(*this, unit);
}

// ============================================================ [screen]

std::optional<HouseAds::FullScreenKind> HouseAds::fullScreenKind() const {
  if (!screen_) return std::nullopt;
  return screen_->ad.kind;
}

double HouseAds::rewardedSecondsLeft() const {
  if (!screen_ || screen_->ad.kind != FullScreenKind::Rewarded || screen_->watched) return 0;
  return std::max(0.0, screen_->started + settings.rewardedDuration - now());
}

void HouseAds::present(FullScreen f) {
  Screen s;
  s.ad = std::move(f);
  s.started = now();
  s.closableAt = s.started + (s.ad.kind == FullScreenKind::Interstitial ? std::min(settings.interstitialCloseAfter, 5.0)
                              : s.ad.kind == FullScreenKind::AppOpen    ? settings.appOpenCloseAfter
                                                                        : std::numeric_limits<double>::infinity());
  if (s.ad.kind == FullScreenKind::Interstitial) noteInterstitialShown();
  screen_ = std::move(s);
  buildScreen(*screen_);
  tickScreen();
}

// ============================================================ [screen]

void HouseAds::tickScreen() {
  if (!screen_) return;
  Screen& s = *screen_;
  if (!s.root.alive()) {  // taken down from outside (its host went)
    endScreen(ShowCompletionState::UNKNOWN);
    return;
  }
  double t = now();
  if (s.ad.kind == FullScreenKind::Rewarded) {
    if (!s.watched && t >= s.started + settings.rewardedDuration) {
      s.watched = true;
      if (s.ad.onWatched) later(0, always(), "house ads: reward", s.ad.onWatched);
      if (s.skipButton.alive()) s.skipButton->setActive(false);
      if (s.closeButton.alive()) s.closeButton->setActive(true);
    }
    if (s.countdown.alive())
      s.countdown->text = s.watched
                              ? "Reward earned"
                              : "Reward in " + std::to_string(static_cast<int>(std::ceil(rewardedSecondsLeft()))) + " s";
  } else {
    bool closable = t >= s.closableAt;
    if (s.closeButton.alive() && closable != s.closeButton->activeSelf()) s.closeButton->setActive(closable);
    if (s.countdown.alive())
      s.countdown->text = closable ? "" : "Close in " + std::to_string(static_cast<int>(std::ceil(s.closableAt - t))) + " s";
  }
}

void HouseAds::endScreen(ShowCompletionState state) {
  if (!screen_ || screen_->ended) return;
  screen_->ended = true;
  Screen s = std::move(*screen_);
  screen_.reset();
  if (s.ad.kind == FullScreenKind::Rewarded) noteRewardedEnded();
  if (s.root.alive()) rt_->destroy(*s.root);
  // A video ended before its end earns nothing, whatever it reports.
  if (state == ShowCompletionState::COMPLETED && s.ad.kind == FullScreenKind::Rewarded && !s.watched)
    state = ShowCompletionState::SKIPPED;
  if (s.ad.onEnd) later(0, always(), "house ads: ad closed", [fn = s.ad.onEnd, state] { fn(state); });
}

bool HouseAds::finishShowing(bool complete, std::string& why) {
  if (!screen_) {
    why = "no ad on screen";
    return false;
  }
  if (complete && screen_->ad.kind == FullScreenKind::Rewarded && !screen_->watched) {
    screen_->watched = true;
    if (screen_->ad.onWatched) later(0, always(), "house ads: reward", screen_->ad.onWatched);
  }
  endScreen(complete ? ShowCompletionState::COMPLETED : ShowCompletionState::SKIPPED);
  return true;
}

}  // namespace furrow::house
