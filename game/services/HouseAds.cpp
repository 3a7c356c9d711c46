// The house-ads services: clock, fill, scheduled answers, the full-screen
// ad on screen, banners, and the two services' operations.
//
// Sections: [value types] [system] [screen] [banners] [primary] [secondary]
#include "game/services/HouseAds.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace furrow::house {

namespace {

// What the house ads promote: the game's own tractors, levels and modes.
struct Creative {
  const char* title;
  const char* body;
  eng::Icon icon;
  eng::Vec4 color;
};
const Creative kCreatives[] = {
    {"Tractor 3 is in the garage", "Fifty thousand coins of pulling power. Take it for a test drive.", eng::Icon::Tractor,
     {0.70f, 0.16f, 0.12f, 1}},
    {"City deliveries", "Ten city levels need a steady driver. Hitch the trolley and haul it through town.",
     eng::Icon::ArrowRight, {0.16f, 0.36f, 0.62f, 1}},
    {"Night shift", "Plough under the stars: choose night in the level selection.", eng::Icon::Star,
     {0.10f, 0.12f, 0.30f, 1}},
    {"Harvest time", "Bring the whole crop in on the off-road farm before the rain.", eng::Icon::Plough,
     {0.55f, 0.45f, 0.10f, 1}},
    {"Tractor 2 for one video", "Watch a short video in the garage and drive tractor 2 today.", eng::Icon::Tractor,
     {0.15f, 0.50f, 0.22f, 1}},
    {"Precision parking", "Back the trolley into the marked zone and hold it there. Can you?", eng::Icon::Check,
     {0.40f, 0.22f, 0.50f, 1}},
};
constexpr int kCreativeCount = static_cast<int>(sizeof(kCreatives) / sizeof(kCreatives[0]));

constexpr int kFullScreenSort = 1000;
constexpr int kBannerSort = 900;

eng::Object& uiObject(eng::Runtime& rt, eng::Object& parent, const std::string& name, eng::Vec2 anchorMin,
                      eng::Vec2 anchorMax, eng::Vec2 pivot, eng::Vec2 size, eng::Vec2 offset) {
  eng::Object& o = rt.createObject(name, &parent);
  auto& r = o.addComponent<eng::RectTransform>();
  r.anchorMin = anchorMin;
  r.anchorMax = anchorMax;
  r.pivot = pivot;
  r.size = size;
  r.offset = offset;
  return o;
}

eng::Text& label(eng::Object& o, const std::string& text, float fontSize, bool bold = false) {
  auto& t = o.addComponent<eng::Text>();
  t.text = text;
  t.fontSize = fontSize;
  t.bold = bold;
  return t;
}

eng::Button& button(eng::Runtime& rt, eng::Object& parent, const std::string& name, const std::string& caption,
                    eng::Vec2 anchor, eng::Vec2 pivot, eng::Vec2 size, eng::Vec2 offset, eng::Vec4 color,
                    std::function<void()> fn) {
  eng::Object& o = uiObject(rt, parent, name, anchor, anchor, pivot, size, offset);
  auto& img = o.addComponent<eng::Image>();
  img.color = color;
  img.radius = 10;
  auto& b = o.addComponent<eng::Button>();
  b.addListener(std::move(fn));
  eng::Object& cap = uiObject(rt, o, "Text", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  label(cap, caption, 26, true);
  return b;
}

std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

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

// ============================================================ [system]

HouseAds::HouseAds(eng::Runtime& rt)
    : rt_(&rt), secondary_(*this), utcBase_(std::chrono::system_clock::now()), rng_(std::random_device{}()) {
  // The window's focus is the application state on the desktop; the headless
  // platform has none, and the console's `ads background|foreground` drives it.
  if (auto* sdl = dynamic_cast<eng::SdlPlatform*>(&rt.platform()))
    focusListener_ = sdl->addFocusListener([this](bool on) { setAppState(on ? AppState::Foreground : AppState::Background); });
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
  std::sort(due.begin(), due.end(), [](const Task& a, const Task& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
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

int HouseAds::creative() {
  int c = nextCreative_;
  nextCreative_ = (nextCreative_ + 1) % kCreativeCount;
  return c;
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

void HouseAds::buildScreen(Screen& s) {
  eng::Runtime& rt = *rt_;
  const Creative& c = kCreatives[creative()];
  const char* kind = s.ad.kind == FullScreenKind::Rewarded ? "RewardedVideo"
                     : s.ad.kind == FullScreenKind::AppOpen ? "AppOpenAd"
                                                            : "Interstitial";
  eng::Object& root = rt.createObject(std::string("HouseAd") + kind, &host());
  root.addComponent<eng::Canvas>().sortOrder = kFullScreenSort;
  // The backdrop stops every press: nothing below the ad can be used.
  auto& back = root.addComponent<eng::Image>();
  back.color = {0.05f, 0.06f, 0.05f, 0.96f};
  s.root = eng::Ref<eng::Object>(&root, "house ad");

  eng::Object& card = uiObject(rt, root, "Card", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {900, 480}, {0, 0});
  auto& cardImg = card.addComponent<eng::Image>();
  cardImg.color = c.color;
  cardImg.radius = 24;
  eng::Object& icon = uiObject(rt, card, "Icon", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {120, 120}, {0, 40});
  auto& iconImg = icon.addComponent<eng::Image>();
  iconImg.icon = c.icon;
  iconImg.color = {1, 1, 1, 1};
  iconImg.raycastTarget = false;
  label(uiObject(rt, card, "Title", {0, 0}, {1, 0}, {0.5f, 0}, {-60, 60}, {0, 180}), c.title, 44, true);
  label(uiObject(rt, card, "Body", {0, 0}, {1, 0}, {0.5f, 0}, {-80, 90}, {0, 250}), c.body, 28);
  label(uiObject(rt, root, "Tag", {0, 0}, {0, 0}, {0, 0}, {220, 40}, {20, 16}), "House ad", 22).align =
      eng::DrawText::Align::Left;
  // The call to action: it only tells the service that the player looked.
  button(rt, card, "TakeALook", "Take a look", {0.5f, 1}, {0.5f, 1}, {300, 64}, {0, -30}, {1, 1, 1, 0.25f}, [this] {
    if (screen_ && screen_->ad.onClick) later(0, always(), "house ads: click", screen_->ad.onClick);
  });
  eng::Object& count = uiObject(rt, root, "Countdown", {1, 0}, {1, 0}, {1, 0}, {360, 40}, {-20, 16});
  s.countdown = eng::Ref<eng::Text>(&label(count, "", 24), "house ad countdown");
  s.countdown->align = eng::DrawText::Align::Right;
  eng::Button& close = button(rt, root, "Close", "×", {1, 0}, {1, 0}, {64, 64}, {-20, 64}, {0, 0, 0, 0.6f},
                              [this] {
                                // A video closed after its end is complete; an interstitial always is.
                                bool video = screen_ && screen_->ad.kind == FullScreenKind::Rewarded;
                                endScreen(!video || screen_->watched ? ShowCompletionState::COMPLETED
                                                                     : ShowCompletionState::SKIPPED);
                              });
  s.closeButton = eng::Ref<eng::Object>(&close.object(), "house ad close");
  close.object().setActive(false);
  if (s.ad.kind == FullScreenKind::Rewarded) {
    eng::Button& skip = button(rt, root, "Skip", "Skip", {1, 1}, {1, 1}, {200, 64}, {-30, -30}, {0, 0, 0, 0.6f},
                               [this] { endScreen(ShowCompletionState::SKIPPED); });
    s.skipButton = eng::Ref<eng::Object>(&skip.object(), "house ad skip");
  }
}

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
      s.countdown->text = s.watched ? "Reward earned" : "Reward in " + std::to_string(static_cast<int>(std::ceil(rewardedSecondsLeft()))) + " s";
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

// ============================================================ [banners]

eng::Ref<eng::Object> HouseAds::buildBanner(const std::string& name, float width, float height, AdPosition pos,
                                            std::function<void()> onClick) {
  eng::Runtime& rt = *rt_;
  const Creative& c = kCreatives[creative()];
  eng::Object& root = rt.createObject(name, &host());
  root.addComponent<eng::Canvas>().sortOrder = kBannerSort;
  eng::Vec2 anchor{0.5f, 0};
  switch (pos) {
    case AdPosition::Top: anchor = {0.5f, 0}; break;
    case AdPosition::Bottom: anchor = {0.5f, 1}; break;
    case AdPosition::TopLeft: anchor = {0, 0}; break;
    case AdPosition::TopRight: anchor = {1, 0}; break;
    case AdPosition::BottomLeft: anchor = {0, 1}; break;
    case AdPosition::BottomRight: anchor = {1, 1}; break;
    case AdPosition::Center: anchor = {0.5f, 0.5f}; break;
  }
  eng::Object& bar = uiObject(rt, root, "Banner", anchor, anchor, anchor, {width, height}, {0, 0});
  auto& img = bar.addComponent<eng::Image>();
  img.color = c.color;
  auto& b = bar.addComponent<eng::Button>();
  b.addListener(std::move(onClick));
  bool tall = height >= 120;
  eng::Object& icon = uiObject(rt, bar, "Icon", tall ? eng::Vec2{0.5f, 0} : eng::Vec2{0, 0.5f},
                               tall ? eng::Vec2{0.5f, 0} : eng::Vec2{0, 0.5f}, tall ? eng::Vec2{0.5f, 0} : eng::Vec2{0, 0.5f},
                               {height * (tall ? 0.3f : 0.7f), height * (tall ? 0.3f : 0.7f)}, tall ? eng::Vec2{0, 12} : eng::Vec2{10, 0});
  auto& ii = icon.addComponent<eng::Image>();
  ii.icon = c.icon;
  ii.raycastTarget = false;
  float font = std::clamp(height * 0.32f, 14.0f, 30.0f);
  std::string text = tall ? std::string(c.title) + "\n" + c.body : std::string(c.title) + " - " + c.body;
  label(uiObject(rt, bar, "Text", {0, 0}, {1, 1}, {0.5f, 0.5f}, {tall ? -20.0f : -height * 1.6f, 0},
                 {tall ? 0.0f : height * 0.4f, tall ? height * 0.12f : 0.0f}),
        width < 400 ? c.title : text, width < 400 ? std::min(font, 20.0f) : font);
  return eng::Ref<eng::Object>(&root, name);
}

void HouseAds::removeView(eng::Ref<eng::Object>& view) {
  if (view.alive()) rt_->destroy(*view);
  view.reset();
}

// ============================================================ [primary]

BannerView::BannerView(HouseAds& s, std::string unit, AdSize size, AdPosition pos)
    : s_(&s), unit_(std::move(unit)), size_(std::move(size)), pos_(pos) {}

void BannerView::LoadAd() {
  if (destroyed_) return;
  uint64_t gen = ++generation_;
  auto self = shared_from_this();
  s_->later(s_->settings.loadDelay, HouseAds::always(), "house ads: banner loaded", [self, gen] {
    BannerView& b = *self;
    if (b.destroyed_ || gen != b.generation_) return;
    if (b.unit_.empty() || !b.s_->drawFill(HouseAds::Service::Primary)) {
      b.OnAdFailedToLoad.raise(b.unit_.empty() ? "Ad unit id is empty" : "No fill");
      return;
    }
    b.loaded_ = true;
    b.s_->removeView(b.view_);
    std::weak_ptr<BannerView> weak = self;
    b.view_ = b.s_->buildBanner("HouseBanner", static_cast<float>(b.size_.width), static_cast<float>(b.size_.height),
                                b.pos_, [weak] {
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
  destroyed_ = true;
  loaded_ = false;
  s_->removeView(view_);
  OnAdLoaded.clear();
  OnAdFailedToLoad.clear();
  OnAdOpening.clear();
  OnAdClosed.clear();
  // The service lets go of it; the caller's reference keeps it until dropped.
  auto& list = const_cast<std::vector<std::shared_ptr<BannerView>>&>(s_->banners());
  list.erase(std::remove_if(list.begin(), list.end(), [this](const auto& b) { return b.get() == this; }), list.end());
}

float BannerView::GetHeightInPixels() const { return static_cast<float>(size_.height); }
float BannerView::GetWidthInPixels() const { return static_cast<float>(size_.width); }
bool BannerView::onScreen() const { return view_.alive(); }

void InterstitialAd::LoadAd() {
  if (loading_ || shown_) return;
  loading_ = true;
  s_->later(s_->settings.loadDelay, HouseAds::always(), "house ads: interstitial loaded", [this, self = shared_from_this()] {
    loading_ = false;
    if (unit_.empty() || !s_->drawFill(HouseAds::Service::Primary)) {
      OnAdFailedToLoad.raise(unit_.empty() ? "Ad unit id is empty" : "No fill");
      return;
    }
    loaded_ = true;
    OnAdLoaded.raise();
  });
}

bool InterstitialAd::IsLoaded() const { return loaded_ && !shown_ && s_->interstitialAllowed(); }

void InterstitialAd::Show() {
  if (!IsLoaded()) return;
  shown_ = true;
  HouseAds::FullScreen f;
  f.kind = HouseAds::FullScreenKind::Interstitial;
  f.onEnd = [this, self = shared_from_this()](ShowCompletionState) { OnAdClosed.raise(); };
  s_->present(std::move(f));
  s_->later(0, HouseAds::always(), "house ads: interstitial opening", [this, self = shared_from_this()] { OnAdOpening.raise(); });
}

void RewardedAd::LoadAd() {
  if (loading_ || shown_) return;
  loading_ = true;
  s_->later(s_->settings.loadDelay, HouseAds::always(), "house ads: rewarded loaded", [this, self = shared_from_this()] {
    loading_ = false;
    if (unit_.empty() || !s_->drawFill(HouseAds::Service::Primary)) {
      OnAdFailedToLoad.raise(unit_.empty() ? "Ad unit id is empty" : "No fill");
      return;
    }
    loaded_ = true;
    OnAdLoaded.raise();
  });
}

bool RewardedAd::IsLoaded() const { return loaded_ && !shown_; }

void RewardedAd::Show() {
  std::string why = !loaded_ ? "The ad is not ready" : shown_ ? "The ad was already shown"
                    : s_->fullScreenShowing() ? "Another ad is on screen" : "";
  if (!why.empty()) {
    s_->later(0, HouseAds::always(), "house ads: rewarded failed to show", [this, self = shared_from_this(), why] { OnAdFailedToShow.raise(why); });
    return;
  }
  shown_ = true;
  HouseAds::FullScreen f;
  f.kind = HouseAds::FullScreenKind::Rewarded;
  f.onWatched = [this, self = shared_from_this()] { OnUserEarnedReward.raise(); };
  f.onEnd = [this, self = shared_from_this()](ShowCompletionState) { OnAdClosed.raise(); };
  s_->present(std::move(f));
  s_->later(0, HouseAds::always(), "house ads: rewarded opening", [this, self = shared_from_this()] { OnAdOpening.raise(); });
}

void AppOpenAd::Load(HouseAds& s, const eng::Lifetime& owner, const std::string& unit, ScreenOrientation, LoadDone done) {
  s.later(s.settings.loadDelay, owner.lifeToken(), "house ads: app-open loaded", [&s, unit, done] {
    if (unit.empty()) return done(nullptr, "Ad unit id is empty");
    if (!s.drawFill(HouseAds::Service::Primary)) return done(nullptr, "No fill");
    done(std::make_shared<AppOpenAd>(s, unit), {});
  });
}

void AppOpenAd::Show() {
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
  s_->later(0, HouseAds::always(), "house ads: app-open presented", [this, self = shared_from_this()] {
    OnAdDidPresentFullScreenContent.raise();
    OnAdDidRecordImpression.raise();
    // House ads earn nothing: the value is 0 in "no currency".
    OnPaidEvent.raise("XXX", 0);
  });
}

// ============================================================ [secondary]

bool SecondaryAds::isRewardedPlacement(const std::string& placement) const {
  if (std::find(rewardedPlacements.begin(), rewardedPlacements.end(), placement) != rewardedPlacements.end()) return true;
  return lower(placement).find("reward") != std::string::npos;
}

bool SecondaryAds::placementReady(const std::string& placement) const {
  return std::find(ready_.begin(), ready_.end(), placement) != ready_.end();
}

void SecondaryAds::Initialize(const std::string& gameId, bool testMode, InitListener* listener) {
  std::shared_ptr<eng::LifeToken> life = HouseAds::always();
  if (auto* l = dynamic_cast<eng::Lifetime*>(listener)) life = l->lifeToken();
  if (gameId.empty()) {
    s_->later(0, life, "house ads: secondary initialisation", [listener] {
      if (listener) listener->OnInitializationFailed(InitError::INVALID_ARGUMENT, "The game identifier is empty");
    });
    return;
  }
  if (initialized_) {
    s_->later(0, life, "house ads: secondary initialisation", [listener] {
      if (listener) listener->OnInitializationComplete();
    });
    return;
  }
  if (listener) initListeners_.push_back({listener, life});
  if (initializing_) return;
  initializing_ = true;
  gameId_ = gameId;
  testMode_ = testMode;
  s_->later(s_->settings.loadDelay, HouseAds::always(), "house ads: secondary initialisation", [this] {
    initialized_ = true;
    initializing_ = false;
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
  s_->later(s_->settings.loadDelay, p.life, "house ads: placement loaded", [this, p] {
    if (p.placement.empty()) {
      if (p.listener) p.listener->OnAdFailedToLoad(p.placement, LoadError::INVALID_ARGUMENT, "The placement is empty");
      return;
    }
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
    s_->later(0, life, "house ads: placement show failed", [listener, placement, e, msg] {
      if (listener) listener->OnShowFailure(placement, e, msg);
    });
  };
  const bool rewarded = isRewardedPlacement(placement);
  if (!initialized_) return fail(ShowError::NOT_INITIALIZED, "The service is not initialised");
  if (placement.empty()) return fail(ShowError::INVALID_ARGUMENT, "The placement is empty");
  if (s_->fullScreenShowing()) return fail(ShowError::ALREADY_SHOWING, "Another ad is on screen");
  if (!placementReady(placement)) return fail(ShowError::NOT_READY, "The placement is not loaded");
  if (!rewarded && !s_->interstitialAllowed()) return fail(ShowError::NOT_READY, s_->interstitialHeldBackReason());
  ready_.erase(std::find(ready_.begin(), ready_.end(), placement));
  HouseAds::FullScreen f;
  f.kind = rewarded ? HouseAds::FullScreenKind::Rewarded : HouseAds::FullScreenKind::Interstitial;
  f.onEnd = [this, listener, life, placement](ShowCompletionState state) {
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
  uint64_t gen = ++bannerGeneration_;
  s_->later(s_->settings.loadDelay, HouseAds::always(), "house ads: secondary banner", [this, gen] {
    if (gen != bannerGeneration_ || !bannerShown_) return;
    if (!initialized_ || bannerPlacement_.empty() || !s_->drawFill(HouseAds::Service::Secondary)) return;
    bannerLoaded_ = true;
    s_->removeView(bannerView_);
    AdPosition pos = AdPosition::Top;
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
