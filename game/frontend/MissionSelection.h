// The mode and level selection panel of "Menu": day or night, one of the two
// modes (0 off-road, levels 0-14; 1 city, levels 15-24), an open level of that
// mode's list, and "GamePlay" loading behind the loading bar. Also shows which
// levels are locked, opens levels after rewarded videos, shows the coin
// balance and goes back to the garage.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class MissionSelection : public eng::Component {
 public:
  static eng::Ref<MissionSelection> instance;  // published on the first frame
  static int num;                              // level index recorded by ShowConsoliRewarded

  eng::Ref<eng::Object> SelectionPanel;             // the garage panel, carries Garrage
  eng::Ref<eng::Object> loadingScreen;              // shown while "GamePlay" loads
  eng::Ref<eng::Image> loadingBar;                  // fill amount 0..1
  eng::Ref<eng::Text> TotalEarning;                 // coin balance
  std::vector<eng::Ref<eng::Object>> panels;        // level list per mode
  std::vector<eng::Ref<eng::Object>> Buttons;       // level buttons by level index; child 0 highlight, child 2 lock icon
  std::vector<eng::Ref<eng::Object>> rewardedBtns;  // offer button by level index
  std::vector<eng::Ref<eng::Object>> lockbtn;       // lock marker by level index
  int numlock = 0;                                  // level index recorded by videounlockbtn
  std::vector<eng::Ref<eng::Object>> RewardBtns;    // entry k-1: offer button of video-unlock record k
  std::vector<eng::Ref<eng::Object>> Levels;        // entry k-1: level button that record k opens
  std::vector<eng::Ref<eng::Object>> Lock;          // entry k-1: lock icon of record k
  eng::Ref<eng::Object> ChallengePanel;             // the mode choice
  eng::Ref<eng::Object> DayNightPanel;              // the day or night choice
  eng::Ref<eng::Object> Night_ModePanel;
  // Address of the connectivity check (plain http://); a build setting by default.
  std::string connectivityUrl;

  MissionSelection();

  void onEnable() override;
  void start() override;
  void update() override;

  void DayNight();
  void challengeDay();
  void challengeNight();
  void ModeSelected(int num);
  void PanelBack();
  void LevelSelected(int num);
  void Back();
  void CrossVehicles();
  void CrossMode() {}
  void CrossOffroadLevels() {}
  void CrossCityLevels() {}
  void Play() {}
  void rewardbtn_pressed() {}
  void videounlockbtn(int n);
  void ShowConsoliRewarded(int n);
  void onrewardComplete();
  void OnRewardedCompleted();
  void onRewardedVideoCompleted();
  void Unlocking(int num);

  // The loading routine for a scene (start it with startRoutine).
  eng::Routine AsynchronousLoad(std::string scene);
  // The connectivity check routine: one request to connectivityUrl, then the
  // callback with true when it ended without an error. No screen starts it.
  eng::Routine checkInternetConnection(std::function<void(bool)> action);

  // Opens video-unlock entry i (RewardBtns/Levels/Lock index), as a reward does.
  void openVideoEntry(int i);

 private:
  void lockPass();
};
