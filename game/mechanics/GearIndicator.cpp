/*
 * Each enable passes on only the sign of gear, with zero counting as forward.
 */
#include "game/mechanics/GearIndicator.h"

#include "kits/vehicle/VehicleInput.h"

void GearIndicator::onEnable() { kit::VehicleInput::setGear(gear < 0 ? -1 : 1); }
