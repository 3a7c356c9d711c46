/*
 * Pins the scrollbar at 0 each frame until abc sets flag.
 */
#include "game/frontend/LevelsScrollbar.h"

void LevelsScrollbar::onEnable() {
  sb->setValue(0);
  invoke("abc", 0.1);
}

void LevelsScrollbar::abc() { flag = true; }

void LevelsScrollbar::update() {
  if (!flag) sb->setValue(0);
}
