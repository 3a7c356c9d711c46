/*
 * Picks the level's destination once, then turns the object towards it every frame.
 */
#include "game/mechanics/DirectionArrow.h"

#include "engine/core/PrefStore.h"
#include "engine/core/Runtime.h"
#include "game/progress/General.h"
#include "game/progress/PrefKeys.h"

void DirectionArrow::start() {
  const bool city = rt().prefs().getInt(furrow::keys::Env) != 0;
  auto& dest = city ? finalDest_City : finalDest_OffRoad;
  const int i = city ? General::CurrentLevel - 15 : General::CurrentLevel;
  // City level 17 reads element 2. A negative index must return here, before the cast would make
  // it huge.
  if (i < 0 || static_cast<size_t>(i) >= dest.size()) return;  // keeps the scene's target
  target = dest[static_cast<size_t>(i)];
  if (target.label().empty()) target.setLabel(city ? "finalDest_City element" : "finalDest_OffRoad element");
}

void DirectionArrow::update() { object().lookAt(target->position()); }
