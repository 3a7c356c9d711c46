// The second wrapper of the secondary advertising service. It survives every
// scene load; the manager shows the secondary interstitial through it, and
// scene bindings may use its rewarded placement and banner directly.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/services/HouseAds.h"

class KelvoScript : public eng::Component,
                    public furrow::house::InitListener,
                    public furrow::house::LoadListener,
                    public furrow::house::ShowListener {
 public:
  static eng::Ref<KelvoScript> Instance;
  // Raised with every diagnostic line of the wrapper.
  static std::vector<std::function<void(const std::string&)>> OnDebugLog;

  std::string GAME_ID;
  std::string BANNER_PLACEMENT = "banner";
  std::string VIDEO_PLACEMENT = "Interstitial_Android";
  std::string REWARDED_VIDEO_PLACEMENT = "Rewarded_Android";
  std::string _adUnitId;
  bool testMode = false;
  bool showBanner = false;

  void awake() override;
  void start() override;

  void ShowIntertitialPranz();
  void LoadNonRewardedAd();
  void LoadRewardedAd();
  void ShowRewardedAd();
  void ShowPranzRewardedVideo();
  void ToggleBanner();
  void OnGameIDFieldChanged(std::string text);
  void DebugLog(const std::string& text);

  void OnInitializationComplete() override;
  void OnInitializationFailed(furrow::house::InitError error, const std::string& message) override;
  void OnAdLoaded(const std::string& placement) override;
  void OnAdFailedToLoad(const std::string& placement, furrow::house::LoadError error, const std::string& message) override;
  void OnShowFailure(const std::string& placement, furrow::house::ShowError error, const std::string& message) override;
  void OnShowStart(const std::string& placement) override;
  void OnShowClick(const std::string& placement) override;
  void OnShowComplete(const std::string& placement, furrow::house::ShowCompletionState state) override;

 private:
  furrow::house::SecondaryAds& ads() const;
  void takeIds();
};
