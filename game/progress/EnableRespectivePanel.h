// The menu's panel router: when its object becomes active it shows exactly
// one of the three panels, chosen by menuPanelNum (2 garage, 3 mode and level
// selection, anything else the main menu), and hides the other two.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

class EnableRespectivePanel : public eng::Component {
 public:
  static int menuPanelNum;  // 1 main menu, 2 garage, 3 mode and level selection

  eng::Ref<eng::Object> MenuPanel;
  eng::Ref<eng::Object> GunSelectionPanel;
  eng::Ref<eng::Object> MissionSelectionPanel;

  void awake() override;
  void onEnable() override;
};
