/*
 * Looks up the selected tractor once at start and keeps it, so press and release switch the
 * kinematic state of the same body even if the selection changes between them.
 */
#include "game/mechanics/HANDBREAK.h"

#include "engine/core/Runtime.h"
#include "game/level/LevelBridge.h"
#include "game/level/LevelIndex.h"
#include "game/level/UIScript.h"
#include "game/mechanics/MechanicsUtil.h"

void HANDBREAK::start() {
  playerCar = furrow::at(UIScript::instance->tractorArr, furrow::mech::selectedVehicle(rt()), "tractorArr");
  playerCar.setLabel("the handbrake's tractor");
}

void HANDBREAK::pointer_down() { furrow::setKinematic(playerCar.get(), true); }
void HANDBREAK::pointer_up() { furrow::setKinematic(playerCar.get(), false); }
