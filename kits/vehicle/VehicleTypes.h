// Registration of the vehicle kit's components and console commands.
#pragma once

namespace eng {
class TypeRegistry;
class Console;
}  // namespace eng

namespace kit {

// VehicleController, DrivingCamera, MobileControls.
void registerVehicleTypes(eng::TypeRegistry& types);
// `drive THROTTLE STEER BRAKE`, `gear forward|reverse`, `vehicle PATH`.
void addVehicleConsoleCommands(eng::Console& console);

}  // namespace kit
