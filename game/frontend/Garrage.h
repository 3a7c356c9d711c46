// The garage panel of "Menu": pages through the four tractors with their
// display models, specification panels and prices, buys a locked tractor
// with coins, shows the rewarded-video unlock buttons, and confirms the
// tractor the levels will use before the mode and level selection opens.
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

class Garrage : public eng::Component {
 public:
  eng::Ref<eng::Object> MissionSelectionPanel;  // opened by Next
  eng::Ref<eng::Object> MainMenuPanel;          // opened by Back
  static eng::Ref<Garrage> Instance;            // set on the first frame

  eng::Ref<eng::Object> TractorsFolder;         // parent of the display models
  std::vector<eng::Ref<eng::Object>> tractors;  // display model by tractor index (4 or more)
  std::vector<eng::Ref<eng::Object>> specs;     // specification panel by tractor index
  std::vector<int> prices;                      // coins by tractor index; 0-3 come from the store each frame
  eng::Ref<eng::Object> nextBtn;
  eng::Ref<eng::Object> buyBtn;
  eng::Ref<eng::Object> lockPic;
  eng::Ref<eng::Text> price;                   // the displayed tractor's price, or "Owned"
  eng::Ref<eng::Text> TotalEarning;            // coin balance
  eng::Ref<eng::Object> cashDialog;            // not enough coins
  eng::Ref<eng::Button> UnlockTractorReward;   // rewarded video for tractor 1
  eng::Ref<eng::Button> UnlockTractorReward2;  // tractor 2
  eng::Ref<eng::Button> UnlockTractorReward3;  // tractor 3

  void awake() override;
  void start() override;
  void onEnable() override;
  void update() override;

  void LeftArrow();
  void RightArrow();
  void Select_Sniper(int c);
  void Buy();
  void Ok();
  void Next();
  void Back();
  void OnDisableTween();
  void ActiveVehicles(int j);
  void HideAllVehicles();

  int shownTractor() const { return count; }
  int shownPrice() const { return currCarPrice; }

 private:
  friend struct GarrageFields;
  int count = 0;         // the tractor on display
  int currCarPrice = 0;  // its price as of the latest frame; Buy charges it
};
