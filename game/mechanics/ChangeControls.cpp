/*
 * Keeps controlType, the kit's scheme and the button's icon in agreement. sync applies the stored
 * type without changing it, while ChangeControlsBtn moves to the other scheme and stores it.
 */
#include "game/mechanics/ChangeControls.h"

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/progress/SceneObjects.h"
#include "kits/vehicle/MobileControls.h"

int ChangeControls::controlType = 0;

void ChangeControls::showIcon(eng::Icon icon) {
  eng::Object& o = controlChanger->object();
  o.requireComponent<eng::Image>("image").icon = icon;
}

void ChangeControls::start() { sync(); }

void ChangeControls::sync() {
  if (controlType == 0) {
    kit::MobileControls::setScheme(kit::MobileControls::kTouchButtons);
    showIcon(steering);
  } else if (controlType == 1) {
    kit::MobileControls::setScheme(kit::MobileControls::kSteeringWheel);
    showIcon(arrows);
  }
}

void ChangeControls::ChangeControlsBtn() {
  furrow::playClick(rt());
  // The else matters: the first branch sets controlType to 1, and a separate second test would
  // switch it straight back.
  if (controlType == 0) {
    kit::MobileControls::setScheme(kit::MobileControls::kSteeringWheel);
    showIcon(arrows);
    controlType = 1;
  } else if (controlType == 1) {
    kit::MobileControls::setScheme(kit::MobileControls::kTouchButtons);
    showIcon(steering);
    controlType = 0;
  }
}
