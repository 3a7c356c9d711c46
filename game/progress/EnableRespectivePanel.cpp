#include "game/progress/EnableRespectivePanel.h"

#include "engine/core/Runtime.h"

int EnableRespectivePanel::menuPanelNum = 0;

void EnableRespectivePanel::awake() { rt().setTimeScale(1); }

void EnableRespectivePanel::onEnable() {
  // Hide first, then show: the shown panel's activation may read the others' state.
  eng::Object* show = nullptr;
  if (menuPanelNum == 2) show = &GunSelectionPanel.get();
  else if (menuPanelNum == 3) show = &MissionSelectionPanel.get();
  else show = &MenuPanel.get();
  for (eng::Ref<eng::Object>* p : {&MenuPanel, &GunSelectionPanel, &MissionSelectionPanel})
    if (p->raw() != show) p->get().setActive(false);
  show->setActive(true);
}
