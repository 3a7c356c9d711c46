// The game's own two advertising services, "house ads": on the desktop there
// is no advertising network, so the game promotes its own tractors, levels
// and modes through two services with the operations the advertising manager
// uses.
//
//   Primary service    banners (BannerView), interstitials (InterstitialAd),
//                      rewarded videos (RewardedAd) and app-open ads
//                      (AppOpenAd), addressed by ad unit identifiers.
//   Secondary service  placements addressed by a game identifier and
//                      placement identifiers (SecondaryAds): interstitial and
//                      rewarded placements and a banner.
//
// Both live in one system of the runtime (HouseAds) that owns their clock,
// their fill decisions and the one full-screen ad on screen. Every
// notification is delivered from the system's end-of-frame step on the main
// thread, never inside the call that caused it, and only while the object
// that subscribed is alive.
//
// Fair play is kept here, not by the manager:
//   - at most one interstitial per `interstitialCap` seconds across both
//     services, and none within that time after a rewarded video ended; while
//     held back an interstitial reports that nothing is loaded (the secondary
//     service answers a show with "not ready");
//   - an interstitial's close button appears after `interstitialCloseAfter`
//     seconds (at most 5);
//   - a rewarded video plays only when shown by a call (never on its own,
//     never while another ad is on screen), grants nothing when skipped, and
//     reports its end exactly once.
// Creatives are drawn by the game's UI: canvases created at run time under
// the host object (the advertising manager's surviving object) so they
// outlive scene loads and cover everything.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/System.h"

namespace eng {
class Runtime;
class Object;
class Text;
class Button;
class Lifetime;
}  // namespace eng

namespace furrow::house {

class HouseAds;

// Tuning of both services, from the "houseAds" block of the "Ad ids" asset.
struct Settings {
  double fillRate = 0.9;                // chance that a load fills
  double loadDelay = 0.5;               // seconds from a load to its answer
  double interstitialCap = 120;         // seconds between interstitials (and after a rewarded video)
  double interstitialCloseAfter = 3;    // seconds until an interstitial can be closed (0..5)
  double rewardedDuration = 15;         // seconds of a rewarded video
  double appOpenCloseAfter = 2;         // seconds until an app-open ad can be closed
};

// ---- shared value types

// Positions of the primary service (the numbers scene content uses).
enum class AdPosition { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };
const char* adPositionName(AdPosition p);

// A banner size in pixels; adaptive sizes are computed for the screen width.
struct AdSize {
  std::string name;
  int width = 0;
  int height = 0;
  static AdSize Banner();           // 320 x 50
  static AdSize MediumRectangle();  // 300 x 250
  static AdSize SmartBanner();      // full width x 50
  // Anchored adaptive banner for the current (landscape) orientation: the
  // given width up to kMaxAdaptiveWidth, 7 % of that high (50 to 90).
  static constexpr int kMaxAdaptiveWidth = 728;
  static AdSize AnchoredAdaptive(int width);
  static int fullWidth();           // the screen width in pixels
  bool operator==(const AdSize& o) const { return name == o.name && width == o.width && height == o.height; }
  std::string toString() const;     // "Banner 320x50"
};

enum class ScreenOrientation { LandscapeLeft, LandscapeRight, Portrait };
enum class AppState { Foreground, Background };

// A list of notifications; each subscription is tied to the lifetime of the
// object that made it and is skipped once that object is gone.
template <class... A>
class Signal {
 public:
  void add(const eng::Lifetime& owner, std::function<void(A...)> fn) { subs_.push_back({owner.lifeToken(), std::move(fn)}); }
  void clear() { subs_.clear(); }
  bool empty() const { return subs_.empty(); }
  // Runs every live subscription (the caller is the service tick).
  void raise(A... a) const {
    auto copy = subs_;
    for (auto& s : copy)
      if (s.life && s.life->alive) s.fn(a...);
  }

 private:
  struct Sub {
    std::shared_ptr<eng::LifeToken> life;
    std::function<void(A...)> fn;
  };
  std::vector<Sub> subs_;
};

// ---- primary service

class BannerView : public std::enable_shared_from_this<BannerView> {
 public:
  Signal<> OnAdLoaded, OnAdOpening, OnAdClosed;
  Signal<std::string> OnAdFailedToLoad;
  BannerView(HouseAds& s, std::string unit, AdSize size, AdPosition pos);
  void LoadAd();
  void Destroy();
  float GetHeightInPixels() const;
  float GetWidthInPixels() const;
  const std::string& unit() const { return unit_; }
  const AdSize& size() const { return size_; }
  AdPosition position() const { return pos_; }
  bool loaded() const { return loaded_; }
  bool destroyed() const { return destroyed_; }
  bool onScreen() const;

 private:
  friend class HouseAds;
  HouseAds* s_;
  std::string unit_;
  AdSize size_;
  AdPosition pos_;
  bool loaded_ = false, destroyed_ = false;
  uint64_t generation_ = 0;  // a new load or Destroy drops the answer of an older load
  eng::Ref<eng::Object> view_;
};

class InterstitialAd : public std::enable_shared_from_this<InterstitialAd> {
 public:
  Signal<> OnAdLoaded, OnAdOpening, OnAdClosed;
  Signal<std::string> OnAdFailedToLoad;
  InterstitialAd(HouseAds& s, std::string unit) : s_(&s), unit_(std::move(unit)) {}
  void LoadAd();
  // Loaded, not yet shown, and allowed now (the interstitial cap).
  bool IsLoaded() const;
  void Show();
  const std::string& unit() const { return unit_; }

 private:
  HouseAds* s_;
  std::string unit_;
  bool loading_ = false, loaded_ = false, shown_ = false;
};

class RewardedAd : public std::enable_shared_from_this<RewardedAd> {
 public:
  Signal<> OnAdLoaded, OnAdOpening, OnAdClosed, OnUserEarnedReward;
  Signal<std::string> OnAdFailedToLoad, OnAdFailedToShow;
  RewardedAd(HouseAds& s, std::string unit) : s_(&s), unit_(std::move(unit)) {}
  void LoadAd();
  bool IsLoaded() const;
  void Show();
  const std::string& unit() const { return unit_; }

 private:
  HouseAds* s_;
  std::string unit_;
  bool loading_ = false, loaded_ = false, shown_ = false;
};

class AppOpenAd : public std::enable_shared_from_this<AppOpenAd> {
 public:
  Signal<> OnAdDidDismissFullScreenContent, OnAdDidPresentFullScreenContent, OnAdDidRecordImpression;
  Signal<std::string> OnAdFailedToPresentFullScreenContent;
  Signal<std::string, int64_t> OnPaidEvent;  // currency code, value
  AppOpenAd(HouseAds& s, std::string unit) : s_(&s), unit_(std::move(unit)) {}
  // Loads an app-open ad; done gets the ad, or null and an error message.
  using LoadDone = std::function<void(std::shared_ptr<AppOpenAd>, std::string error)>;
  static void Load(HouseAds& s, const eng::Lifetime& owner, const std::string& unit, ScreenOrientation o, LoadDone done);
  void Show();

 private:
  HouseAds* s_;
  std::string unit_;
  bool shown_ = false;
};

// ---- secondary service

enum class InitError { INTERNAL_ERROR, INVALID_ARGUMENT };
enum class LoadError { NOT_INITIALIZED, NO_FILL, INVALID_ARGUMENT, INTERNAL_ERROR };
enum class ShowError { NOT_INITIALIZED, NOT_READY, ALREADY_SHOWING, INVALID_ARGUMENT, INTERNAL_ERROR };
enum class ShowCompletionState { COMPLETED, SKIPPED, UNKNOWN };
enum class BannerPosition { TOP_CENTER, TOP_LEFT, TOP_RIGHT, BOTTOM_CENTER, BOTTOM_LEFT, BOTTOM_RIGHT, CENTER };
const char* name(InitError e);
const char* name(LoadError e);
const char* name(ShowError e);
const char* name(ShowCompletionState s);

// Listener interfaces; the implementer must also be an eng::Lifetime (a
// component), so that a listener that is gone is never called.
class InitListener {
 public:
  virtual ~InitListener() = default;
  virtual void OnInitializationComplete() = 0;
  virtual void OnInitializationFailed(InitError error, const std::string& message) = 0;
};
class LoadListener {
 public:
  virtual ~LoadListener() = default;
  virtual void OnAdLoaded(const std::string& placement) = 0;
  virtual void OnAdFailedToLoad(const std::string& placement, LoadError error, const std::string& message) = 0;
};
class ShowListener {
 public:
  virtual ~ShowListener() = default;
  virtual void OnShowFailure(const std::string& placement, ShowError error, const std::string& message) = 0;
  virtual void OnShowStart(const std::string& placement) = 0;
  virtual void OnShowClick(const std::string& placement) = 0;
  virtual void OnShowComplete(const std::string& placement, ShowCompletionState state) = 0;
};

class SecondaryAds {
 public:
  explicit SecondaryAds(HouseAds& s) : s_(&s) {}
  void Initialize(const std::string& gameId, bool testMode, InitListener* listener);
  bool IsInitialized() const { return initialized_; }
  bool IsSupported() const { return true; }
  void Load(const std::string& placement, LoadListener* listener);
  void Show(const std::string& placement, ShowListener* listener = nullptr);
  // Banner: position, show (loads it first), hide without destroying.
  void SetBannerPosition(BannerPosition p) { bannerPos_ = p; }
  void ShowBanner(const std::string& placement);
  void HideBanner();
  bool BannerIsLoaded() const { return bannerLoaded_; }
  bool bannerOnScreen() const;
  // A placement plays a rewarded video when it is one of the configured
  // rewarded placements or its name speaks of a reward.
  bool isRewardedPlacement(const std::string& placement) const;
  std::vector<std::string> rewardedPlacements;  // from the settings asset
  bool placementReady(const std::string& placement) const;
  const std::string& gameId() const { return gameId_; }
  bool testMode() const { return testMode_; }

 private:
  friend class HouseAds;
  struct PendingLoad {
    std::string placement;
    LoadListener* listener;
    std::shared_ptr<eng::LifeToken> life;
  };
  void startLoad(PendingLoad p);
  HouseAds* s_;
  bool initializing_ = false, initialized_ = false, testMode_ = false;
  std::string gameId_;
  std::vector<PendingLoad> waitingForInit_;
  std::vector<std::pair<InitListener*, std::shared_ptr<eng::LifeToken>>> initListeners_;
  std::vector<std::string> ready_;  // placements loaded and not yet shown
  BannerPosition bannerPos_ = BannerPosition::BOTTOM_CENTER;
  bool bannerLoaded_ = false, bannerShown_ = false;
  std::string bannerPlacement_;
  uint64_t bannerGeneration_ = 0;
  eng::Ref<eng::Object> bannerView_;
};

// ---- the system

class HouseAds : public eng::System {
 public:
  enum class Fill { Auto, On, Off };
  enum class Service { Primary, Secondary };
  enum class FullScreenKind { Interstitial, Rewarded, AppOpen };

  explicit HouseAds(eng::Runtime& rt);
  ~HouseAds() override;
  // The runtime's service, added when missing (installGameServices adds it up front).
  static HouseAds& of(eng::Runtime& rt);

  eng::Runtime& rt() const { return *rt_; }
  Settings settings;
  bool settingsFailureLogged = false;  // the "Ad ids" asset's failure is written once a run
  SecondaryAds& secondary() { return secondary_; }

  // Primary service start-up; done runs on a later frame.
  void initializePrimary(const eng::Lifetime& owner, std::function<void()> done);
  bool primaryInitialized() const { return primaryInitialized_; }
  std::shared_ptr<BannerView> createBanner(const std::string& unit, const AdSize& size, AdPosition pos);
  std::shared_ptr<InterstitialAd> createInterstitial(const std::string& unit);
  std::shared_ptr<RewardedAd> createRewarded(const std::string& unit);

  // The services' clock: real time, which `ads clock` can move forward.
  double now() const;
  std::chrono::system_clock::time_point utcNow() const;
  void moveClock(double seconds) { clockShift_ += seconds; }

  // Whether the next loads of a service fill: Auto draws against fillRate.
  void setFill(Fill f) { fillPrimary_ = fillSecondary_ = f; }
  void setFill(Service s, Fill f) { (s == Service::Primary ? fillPrimary_ : fillSecondary_) = f; }
  bool drawFill(Service s);

  // The object the creatives are built under (the manager's surviving object).
  void setHost(eng::Object* host);
  eng::Object& host();

  // The application-state notification (window focus, or the console).
  void addAppStateListener(const eng::Lifetime& owner, std::function<void(AppState)> fn) { appState_.add(owner, std::move(fn)); }
  void setAppState(AppState s);
  AppState appState() const { return state_; }

  // Fair play.
  bool interstitialAllowed() const;
  std::string interstitialHeldBackReason() const;

  // The one full-screen ad on screen.
  bool fullScreenShowing() const { return screen_.has_value(); }
  std::optional<FullScreenKind> fullScreenKind() const;
  // Ends the ad on screen as if watched to its end and closed (complete) or
  // skipped/closed at once (skip); false and why when there is none.
  bool finishShowing(bool complete, std::string& why);
  // Seconds left of the rewarded video on screen (0 when none or watched).
  double rewardedSecondsLeft() const;

  // Runs fn on the first service tick at least delay seconds from now, if
  // the owner is still alive; guarded, named `who` in the log.
  void later(double delay, std::shared_ptr<eng::LifeToken> owner, std::string who, std::function<void()> fn);
  static std::shared_ptr<eng::LifeToken> always();

  // Presents a full-screen ad. onWatched runs once when a rewarded video has
  // played to its end; onEnd once when the ad leaves the screen, with
  // whether it was watched (completed) or not; onClick at its call-to-action.
  struct FullScreen {
    FullScreenKind kind = FullScreenKind::Interstitial;
    std::function<void()> onWatched;
    std::function<void(ShowCompletionState)> onEnd;
    std::function<void()> onClick;
  };
  void present(FullScreen f);
  void noteRewardedEnded() { lastRewardedEnd_ = now(); }
  void noteInterstitialShown() { lastInterstitial_ = now(); }

  // Banner creatives (primary and secondary).
  eng::Ref<eng::Object> buildBanner(const std::string& name, float width, float height, AdPosition pos,
                                    std::function<void()> onClick);
  void removeView(eng::Ref<eng::Object>& view);
  void trackBanner(std::shared_ptr<BannerView> b) { banners_.push_back(std::move(b)); }
  const std::vector<std::shared_ptr<BannerView>>& banners() const { return banners_; }

  // eng::System
  void frameEnd(eng::Runtime& rt) override;
  void sceneUnloading(eng::Runtime& rt) override;

 private:
  struct Task {
    double due;
    uint64_t order;
    std::shared_ptr<eng::LifeToken> owner;
    std::string who;
    std::function<void()> fn;
  };
  struct Screen {
    FullScreen ad;
    double started = 0;
    double closableAt = 0;
    bool watched = false;
    bool ended = false;
    eng::Ref<eng::Object> root;
    eng::Ref<eng::Text> countdown;
    eng::Ref<eng::Object> closeButton, skipButton;
  };
  void buildScreen(Screen& s);
  void tickScreen();
  void endScreen(ShowCompletionState state);
  int creative();

  eng::Runtime* rt_;
  SecondaryAds secondary_;
  bool primaryInitialized_ = false, primaryInitializing_ = false;
  std::vector<std::pair<std::shared_ptr<eng::LifeToken>, std::function<void()>>> primaryWaiting_;
  std::vector<Task> tasks_;
  uint64_t taskOrder_ = 0;
  double clockShift_ = 0;
  std::chrono::system_clock::time_point utcBase_;
  Fill fillPrimary_ = Fill::Auto, fillSecondary_ = Fill::Auto;
  std::mt19937 rng_;
  eng::Ref<eng::Object> host_;
  Signal<AppState> appState_;
  AppState state_ = AppState::Foreground;
  double lastInterstitial_ = -1e18, lastRewardedEnd_ = -1e18;
  std::optional<Screen> screen_;
  std::vector<std::shared_ptr<BannerView>> banners_;
  int nextCreative_ = 0;
  int focusListener_ = 0;
};

}  // namespace furrow::house
