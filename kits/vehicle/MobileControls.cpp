/*
 * Turns presses and drags from the UI into VehicleInput state, and shows the control group that
 * belongs to the scheme in use. The scheme and the list of enabled components are shared by the
 * process, so one setScheme call updates every enabled instance, and an instance enabled later
 * picks the scheme up in onEnable. Nothing here drives a vehicle: the values wait in VehicleInput
 * until its sample() reads them.
 */
#include "kits/vehicle/MobileControls.h"

#include <algorithm>
#include <vector>

#include "engine/core/Object.h"
#include "kits/vehicle/VehicleInput.h"

namespace kit {

namespace {
int gScheme = MobileControls::kTouchButtons;
std::vector<MobileControls*>& live() {
  static std::vector<MobileControls*> v;
  return v;
}
using B = VehicleInput::Button;
}  // namespace

bool MobileControls::setScheme(int s) {
  if (s != kTouchButtons && s != kSteeringWheel) return false;
  // The steering buttons and the wheel leave the screen, so what they held
  // goes; the pedals are on screen in both schemes and a held one stays held.
  if (s != gScheme) VehicleInput::releaseSteering();
  gScheme = s;
  // The loop runs over a copy, so it stays valid even if showing or hiding a group enables or
  // disables a MobileControls and thereby changes live().
  for (MobileControls* m : std::vector<MobileControls*>(live())) m->apply();
  return true;
}

int MobileControls::scheme() { return gScheme; }

void MobileControls::apply() {
  // An unset group is skipped, so a layout may have just one of the two.
  if (eng::Object* b = buttonsGroup.raw()) b->setActive(gScheme == kTouchButtons);
  if (eng::Object* w = wheelGroup.raw()) w->setActive(gScheme == kSteeringWheel);
}

void MobileControls::onEnable() {
  live().push_back(this);
  apply();
}

void MobileControls::onDisable() {
  std::erase(live(), this);
  VehicleInput::releaseOnScreen();  // hidden controls hold nothing down
}

void MobileControls::SteerLeftDown() { VehicleInput::setButton(B::SteerLeft, true); }
void MobileControls::SteerLeftUp() { VehicleInput::setButton(B::SteerLeft, false); }
void MobileControls::SteerRightDown() { VehicleInput::setButton(B::SteerRight, true); }
void MobileControls::SteerRightUp() { VehicleInput::setButton(B::SteerRight, false); }
void MobileControls::ThrottleDown() { VehicleInput::setButton(B::Throttle, true); }
void MobileControls::ThrottleUp() { VehicleInput::setButton(B::Throttle, false); }
void MobileControls::BrakeDown() { VehicleInput::setButton(B::Brake, true); }
void MobileControls::BrakeUp() { VehicleInput::setButton(B::Brake, false); }
void MobileControls::WheelAngle(int degrees) {
  // The floor of 1 degree keeps a zero or negative wheelMaxAngle from dividing by zero or
  // reversing the steering. With the default 135, a turn of 90 gives 0.67, and 200 gives 1.48,
  // which setWheelSteer clamps to 1.
  float maxA = std::max(1.0f, wheelMaxAngle);
  VehicleInput::setWheelSteer(static_cast<float>(degrees) / maxA);
}
void MobileControls::GearForward() { VehicleInput::setGear(1); }
void MobileControls::GearReverse() { VehicleInput::setGear(-1); }

}  // namespace kit
