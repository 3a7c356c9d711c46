/*
 * Toggles the selected tractor's implement, with machineDownStatus as the record of its position.
 * MachineUpDown changes the buttons, effects and the vehicle's working flag together, which keeps
 * them in step. The selected vehicle is read afresh for each step.
 */
#include "game/mechanics/BtnsController.h"

#include "engine/core/Runtime.h"
#include "game/level/LevelIndex.h"
#include "game/mechanics/MechanicsUtil.h"
#include "kits/vehicle/VehicleController.h"

void BtnsController::MachineUpDown() {
  if (machineDownStatus) {
    btnDown->setActive(true);
    btnUp->setActive(false);
    machineDownStatus = false;
    DisableParticles();
    setWorking(false);
  } else {
    btnDown->setActive(false);
    btnUp->setActive(true);
    machineDownStatus = true;
    EnableParticles();
    setWorking(true);
  }
}

void BtnsController::EnableParticles() { setEffects(true); }
void BtnsController::DisableParticles() { setEffects(false); }

void BtnsController::setEffects(bool on) {
  const int v = furrow::mech::selectedVehicle(rt());
  eng::Object& m = furrow::at(machines, v, "machines").get();
  size_t count = 0;
  // Effects are taken by index, so they must be the implement's first children. Another tag leaves
  // count at 0 and switches nothing.
  if (m.tag() == "Plougher" || m.tag() == "Harvester") count = 3;
  else if (m.tag() == "Sprayer") count = 8;
  for (size_t i = 0; i < count; ++i) m.child(i).setActive(on);
}

void BtnsController::setWorking(bool on) {
  const int v = furrow::mech::selectedVehicle(rt());
  // The implement rides on its tractor: the first vehicle above it.
  for (eng::Object* o = furrow::at(machines, v, "machines").get().parent(); o; o = o->parent())
    if (auto* vehicle = o->getComponent<kit::VehicleController>()) {
      vehicle->working = on;
      // Stops at the nearest vehicle, leaving those further up untouched.
      return;
    }
}
