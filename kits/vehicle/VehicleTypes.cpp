/*
 * Connects the vehicle kit to the engine's type registry and to its console. Registration pairs
 * each public setting or operation with a text name, so the engine can reach it without knowing
 * the C++ class. The console commands work on two levels: `drive` and `gear` write the shared
 * VehicleInput, which player-controlled vehicles copy at their next fixedUpdate, while `vehicle`
 * reads the state of one particular VehicleController. Bad arguments are reported by throwing
 * ConsoleError before any state changes.
 */
#include "kits/vehicle/VehicleTypes.h"

#include <cmath>

#include "engine/core/Console.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Rigidbody.h"
#include "kits/vehicle/DrivingCamera.h"
#include "kits/vehicle/MobileControls.h"
#include "kits/vehicle/VehicleController.h"
#include "kits/vehicle/VehicleInput.h"

namespace kit {

using eng::ConsoleError;
using eng::formatFloat;

void registerVehicleTypes(eng::TypeRegistry& types) {
  // Not every field acts at the same moment. The wheel lists are read once, at the first onEnable.
  // Suspension, grip, roll and wheel radius values are copied into Bullet when ensureVehicle
  // builds the vehicle, so a change made while driving shows only after a rebuild, for example by
  // disabling and enabling the component. Speeds, forces and steering limits are read at every
  // fixedUpdate. With playerControlled on, throttle, steer, brake and gear are overwritten from
  // VehicleInput at each fixedUpdate, so setting them lasts only with it off.
  types.add<VehicleController>("VehicleController")
      .field("playerControlled", &VehicleController::playerControlled)
      .field("frontWheels", &VehicleController::frontWheels)
      .field("rearWheels", &VehicleController::rearWheels)
      .field("frontWheelRadius", &VehicleController::frontWheelRadius)
      .field("rearWheelRadius", &VehicleController::rearWheelRadius)
      .field("allWheelDrive", &VehicleController::allWheelDrive)
      .field("maxSpeed", &VehicleController::maxSpeed)
      .field("maxReverseSpeed", &VehicleController::maxReverseSpeed)
      .field("engineForce", &VehicleController::engineForce)
      .field("brakeForce", &VehicleController::brakeForce)
      .field("brakeDecel", &VehicleController::brakeDecel)
      .field("coastBrake", &VehicleController::coastBrake)
      .field("engineBrake", &VehicleController::engineBrake)
      .field("workingSpeed", &VehicleController::workingSpeed)
      .field("workingPull", &VehicleController::workingPull)
      .field("working", &VehicleController::working)
      .field("maxSteerAngle", &VehicleController::maxSteerAngle)
      .field("highSpeedSteer", &VehicleController::highSpeedSteer)
      .field("steerSpeed", &VehicleController::steerSpeed)
      .field("suspensionRest", &VehicleController::suspensionRest)
      .field("suspensionStiffness", &VehicleController::suspensionStiffness)
      .field("suspensionDamping", &VehicleController::suspensionDamping)
      .field("tyreGrip", &VehicleController::tyreGrip)
      .field("rollInfluence", &VehicleController::rollInfluence)
      .field("towedBy", &VehicleController::towedBy)
      .field("throttle", &VehicleController::throttle)
      .field("steer", &VehicleController::steer)
      .field("brake", &VehicleController::brake)
      .field("gear", &VehicleController::gear)
      .op("GearForward", &VehicleController::GearForward)
      .op("GearReverse", &VehicleController::GearReverse);
  // The player's zoom has no field here because it is static and shared by every driving camera;
  // distance, height and the towing offsets are the values before that factor is applied.
  types.add<DrivingCamera>("DrivingCamera")
      .field("target", &DrivingCamera::target)
      .field("distance", &DrivingCamera::distance)
      .field("height", &DrivingCamera::height)
      .field("lookHeight", &DrivingCamera::lookHeight)
      .field("sharpness", &DrivingCamera::sharpness)
      .field("towDistance", &DrivingCamera::towDistance)
      .field("towHeight", &DrivingCamera::towHeight)
      .field("lookBack", &DrivingCamera::lookBack)
      .field("minReach", &DrivingCamera::minReach)
      .field("clearance", &DrivingCamera::clearance)
      .field("springDelay", &DrivingCamera::springDelay)
      .field("springRate", &DrivingCamera::springRate)
      .op("Snap", &DrivingCamera::snap);
  // Down and Up operations must be bound in pairs, since a press stays held in VehicleInput until
  // its release arrives or the controls are disabled. GearForward and GearReverse here change the
  // shared gear, unlike the operations of the same name on VehicleController, which set one
  // vehicle's own gear. SetScheme is the void wrapper, so a refused scheme number passes without
  // notice to the binding.
  types.add<MobileControls>("MobileControls")
      .field("buttonsGroup", &MobileControls::buttonsGroup)
      .field("wheelGroup", &MobileControls::wheelGroup)
      .field("wheelMaxAngle", &MobileControls::wheelMaxAngle)
      .op("SetScheme", &MobileControls::SetScheme)
      .op("SteerLeftDown", &MobileControls::SteerLeftDown)
      .op("SteerLeftUp", &MobileControls::SteerLeftUp)
      .op("SteerRightDown", &MobileControls::SteerRightDown)
      .op("SteerRightUp", &MobileControls::SteerRightUp)
      .op("ThrottleDown", &MobileControls::ThrottleDown)
      .op("ThrottleUp", &MobileControls::ThrottleUp)
      .op("BrakeDown", &MobileControls::BrakeDown)
      .op("BrakeUp", &MobileControls::BrakeUp)
      .op("WheelAngle", &MobileControls::WheelAngle)
      .op("GearForward", &MobileControls::GearForward)
      .op("GearReverse", &MobileControls::GearReverse);
}

namespace {
float inRange(const std::string& word, const char* what, double lo, double hi) {
  double v = eng::Console::toNumber(word);
  // The finite test is needed because NaN compares false with both bounds and would otherwise
  // pass. The bounds themselves are accepted: for the throttle -1 and 1 pass, while 1.5 throws
  // with the typed word in the message.
  if (!std::isfinite(v) || v < lo || v > hi)
    throw ConsoleError(std::string(what) + " must be between " + formatFloat(lo) + " and " + formatFloat(hi) + ": " + word);
  return static_cast<float>(v);
}
}  // namespace

void addVehicleConsoleCommands(eng::Console& console) {
  console.add("drive", "drive THROTTLE STEER BRAKE (-1..1, -1..1, 0..1; held until the next drive; drive 0 0 0 lets go)",
              [](eng::Runtime&, const eng::Console::Args& a, std::ostream& out) {
                // The count is checked before a[0] to a[2] are read.
                if (a.size() != 3) throw ConsoleError("usage: drive THROTTLE STEER BRAKE");
                DriveCommand c;
                // All three words are parsed into a local command first, so a bad third word
                // throws with any earlier hold still in force.
                c.throttle = inRange(a[0], "throttle", -1, 1);
                c.steer = inRange(a[1], "steer", -1, 1);
                c.brake = inRange(a[2], "brake", 0, 1);
                // Holding three zeros would keep overriding keyboard, gamepad and touch with a
                // standstill command, so this case ends the hold instead. A single non-zero value
                // is enough to hold: `drive 0 0 0.5` keeps the brake at half and the other two at
                // zero.
                if (c.throttle == 0 && c.steer == 0 && c.brake == 0) {
                  VehicleInput::releaseHold();
                  out << "drive released\n";
                } else {
                  VehicleInput::hold(c);
                  out << "drive held " << formatFloat(c.throttle) << ' ' << formatFloat(c.steer) << ' '
                      << formatFloat(c.brake) << '\n';
                }
              });
  console.add("gear", "gear [forward|reverse]", [](eng::Runtime&, const eng::Console::Args& a, std::ostream& out) {
    if (a.size() > 1) throw ConsoleError("usage: gear [forward|reverse]");
    // On-screen buttons still pressed take effect again at the next sample, as a hold leaves them
    // untouched.
    if (a.size() == 1) {
      if (a[0] == "forward") VehicleInput::setGear(1);
      else if (a[0] == "reverse") VehicleInput::setGear(-1);
      else throw ConsoleError("gear is forward or reverse: " + a[0]);
    }
    // Printed from the stored value, so `gear` without an argument is a plain query and with one
    // confirms the change.
    out << "gear " << (VehicleInput::gear() < 0 ? "reverse" : "forward") << '\n';
  });
  console.add("vehicle", "vehicle PATH (speed km/h, gear, position, commands)",
              [](eng::Runtime& rt, const eng::Console::Args& a, std::ostream& out) {
                if (a.size() != 1) throw ConsoleError("usage: vehicle PATH");
                eng::Object& o = rt.console().object(a[0]);
                auto* v = o.getComponent<VehicleController>();
                if (!v) throw ConsoleError(o.path() + " has no VehicleController");
                eng::Vec3 p = o.position();
                // Rounded to a tenth: 12.34 becomes 123.4, then 123, then 12.3. The sign is kept,
                // so backing up shows a negative speed. Without a Rigidbody this is 0.
                out << "speed " << formatFloat(std::round(v->speedKmh() * 10) / 10) << " km/h\n";
                // This is the vehicle's own gear, which can differ from what `gear` prints until
                // the next fixedUpdate, or for longer on a vehicle that is not player-controlled.
                out << "gear " << (v->gear < 0 ? "reverse" : "forward") << '\n';
                out << "position " << formatFloat(p.x) << ' ' << formatFloat(p.y) << ' ' << formatFloat(p.z) << '\n';
                out << "heading " << formatFloat(std::round(o.eulerAngles().y * 10) / 10) << '\n';
                out << "throttle " << formatFloat(v->throttle) << " steer " << formatFloat(v->steer) << " brake "
                    << formatFloat(v->brake) << '\n';
                // Also 0 while no Bullet vehicle is built, such as before the first fixedUpdate or
                // after the component was disabled.
                out << "wheels on ground " << v->wheelsOnGround() << '\n';
                eng::Rigidbody* rb = v->body();
                // The null test comes first because isKinematic is read through the pointer.
                // "free" means only that the body is not kinematic; live() also requires it to be
                // in the physics world.
                out << (rb == nullptr ? "no rigidbody" : rb->isKinematic ? "held (kinematic)" : "free") << '\n';
              });
}

}  // namespace kit
