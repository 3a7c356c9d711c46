// A self-contained rewarded-video button of the secondary service: greyed
// until its placement is loaded, then a press shows the video. It grants no
// reward itself; the scene binds what a completed video earns.
#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "game/services/HouseAds.h"

class RewardedAdsButton : public eng::Component, public furrow::house::LoadListener, public furrow::house::ShowListener {
 public:
  eng::Ref<eng::Button> _showAdButton;
  std::string _androidAdUnitId = "Rewarded_Android";
  std::string _iOSAdUnitId = "Rewarded_iOS";
  std::string _adUnitId;

  void awake() override;
  void onDestroy() override;
  void LoadAd();
  void ShowAd();

  void OnAdLoaded(const std::string& placement) override;
  void OnAdFailedToLoad(const std::string& placement, furrow::house::LoadError error, const std::string& message) override;
  void OnShowFailure(const std::string& placement, furrow::house::ShowError error, const std::string& message) override;
  void OnShowStart(const std::string& placement) override {}
  void OnShowClick(const std::string& placement) override {}
  void OnShowComplete(const std::string& placement, furrow::house::ShowCompletionState state) override;

 private:
  bool listening_ = false;  // ShowAd is on the button's press
  bool removed_ = false;    // the press listener was taken off
};
