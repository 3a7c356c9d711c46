#include "game/mechanics/GearSlider.h"

#include "engine/ui/Scrollbar.h"

void GearSlider::onEnable() { ValueChanged(); }

void GearSlider::ValueChanged() {
  const float v = sb->value();
  if (v >= 0.0f && v <= 0.25f) {
    once = true;
    off_all();
    D->setActive(true);
  } else if (v > 0.25f && v < 0.75f) {
    if (once) {
      sb->setValue(0.75f);  // notifies again: reverse is shown by the inner call
      once = false;
    } else {
      sb->setValue(0.25f);  // notifies again: drive is shown by the inner call
      once = true;
    }
  } else {
    off_all();
    R->setActive(true);
  }
}

void GearSlider::off_all() {
  P->setActive(false);
  D->setActive(false);
  R->setActive(false);
}
