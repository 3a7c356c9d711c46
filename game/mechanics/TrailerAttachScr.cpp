/*
 * Swaps the standing trolley for the selected tractor's own parts, then finishes half a second
 * later in Func.
 */
#include "game/mechanics/TrailerAttachScr.h"

#include "engine/core/Runtime.h"
#include "game/level/LevelBridge.h"
#include "game/level/LevelIndex.h"
#include "game/level/TractorEntry.h"
#include "game/mechanics/MechanicsUtil.h"
#include "game/progress/General.h"

eng::Object& TrailerAttachScr::tractor() {
  // The selection is read anew at each call, so it must stay the same from hitching until Func
  // frees the tractor.
  return furrow::at(TractorEntry::instance->tractorArr, furrow::mech::selectedVehicle(rt()), "tractorArr").get();
}

void TrailerAttachScr::onTriggerEnter(eng::Object& other) {
  if (other.tag() != "AttachTrigger") return;
  tractor().child(4).setActive(true);
  tractor().child(5).setActive(true);
  furrow::setKinematic(tractor().child(5), false);
  furrow::setKinematic(tractor(), true);
  tractor().child(6).setActive(true);
  // The tagged object is only the hitch point, so its parent is what gets hidden.
  furrow::mech::parentOf(other, "the hitch point").setActive(false);
  General::isLookTrolly = false;
  invoke("Func", 0.5);
}

void TrailerAttachScr::Func() {
  object().setActive(false);
  furrow::setKinematic(tractor(), false);
}
