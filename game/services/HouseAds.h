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
//
// Files: this system (HouseAds.*), the creatives it shows (AdViews.cpp), the
// primary service's ads (PrimaryAds.*), the secondary service
// (SecondaryAds.*) and the value types they share (AdTypes.h).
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
#include "engine/core/Signal.h"
#include "engine/core/System.h"
#include "game/services/AdTypes.h"
#include "game/services/PrimaryAds.h"
#include "game/services/SecondaryAds.h"

namespace eng {
class Runtime;
class Object;
class Text;
class Button;
class Lifetime;
}  // namespace eng

namespace furrow::house {

// Tuning of both services, from the "houseAds" block of the "Ad ids" asset.
struct Settings {
  double fillRate = 0.9;              // chance that a load fills
  double loadDelay = 0.5;             // seconds from a load to its answer
  double interstitialCap = 120;       // seconds between interstitials (and after a rewarded video)
  double interstitialCloseAfter = 3;  // seconds until an interstitial can be closed (0..5)
  double rewardedDuration = 15;       // seconds of a rewarded video
  double appOpenCloseAfter = 2;       // seconds until an app-open ad can be closed
};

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
  void addAppStateListener(const eng::Lifetime& owner, std::function<void(AppState)> fn) {
    appState_.add(owner, std::move(fn));
  }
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
