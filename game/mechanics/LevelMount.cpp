/*
 * Picks one parent at start and moves the object under it. The tests run in order: selectedVehicle
 * wins over vehicle, vehicle over standingTrolley, and the onto path is looked up only when none
 * of these applies.
 */
#include "game/mechanics/LevelMount.h"

#include "engine/core/Codec.h"
#include "engine/core/Runtime.h"
#include "game/level/LevelIndex.h"
#include "game/level/UIScript.h"
#include "game/mechanics/MechanicsUtil.h"

void LevelMount::start() {
  eng::Object* parent = nullptr;
  if (selectedVehicle)
    parent = &furrow::at(UIScript::instance->tractorArr, furrow::mech::selectedVehicle(rt()), "tractorArr").get();
  else if (vehicle >= 0) parent = &furrow::at(UIScript::instance->tractorArr, vehicle, "tractorArr").get();
  else if (standingTrolley) parent = &eng::require(rt().findWithTag("static_trolly"), "object tagged 'static_trolly'");
  else parent = &eng::require(eng::resolveObjectPath(rt(), onto), "object at '" + onto + "'");
  object().setParent(parent, false);
}
