/*
 * Puts two progress types into the type registry under string names. Static members go to the
 * registry itself, so their keys carry the class name as a prefix, while the three panel fields
 * are chained to the type just added and need none.
 */
#include "engine/core/TypeRegistry.h"
#include "game/GameTypes.h"
#include "game/progress/EnableRespectivePanel.h"
#include "game/progress/General.h"

namespace furrow {

void registerProgressTypes(eng::TypeRegistry& t) {
  t.add<General>("General");
  t.addStatic("General.CurrentLevel", &General::CurrentLevel);
  t.addStatic("General.dayNightSkyBoxIndex", &General::dayNightSkyBoxIndex);
  t.addStatic("General.isLookTrolly", &General::isLookTrolly);
  t.add<EnableRespectivePanel>("EnableRespectivePanel")
      .field("MenuPanel", &EnableRespectivePanel::MenuPanel)
      .field("GunSelectionPanel", &EnableRespectivePanel::GunSelectionPanel)
      .field("MissionSelectionPanel", &EnableRespectivePanel::MissionSelectionPanel);
  t.addStatic("EnableRespectivePanel.menuPanelNum", &EnableRespectivePanel::menuPanelNum);
}

}  // namespace furrow
