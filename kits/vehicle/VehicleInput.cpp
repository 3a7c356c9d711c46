/*
 * Keeps one process-wide driving state and merges it with keyboard and gamepad into a single
 * DriveCommand. The on-screen controls and the console write into the state at any time; sample()
 * only reads it, so a button counts as held until something releases it. A console hold replaces
 * all other sources rather than adding to them, while gear and steering sensitivity stay outside
 * the command and are read separately.
 */
#include "kits/vehicle/VehicleInput.h"

#include <algorithm>
#include <array>

#include "engine/core/Input.h"

namespace kit {

namespace {
struct State {
  std::array<bool, static_cast<size_t>(VehicleInput::Button::Count)> buttons{};
  float wheel = 0;
  bool holding = false;
  DriveCommand held;
  int gear = 1;
  float steerSensitivity = 1.0f;
};
// Built on first use, so callers do not depend on the order in which globals are initialised.
State& state() {
  static State s;
  return s;
}
float clamp1(float v) { return std::clamp(v, -1.0f, 1.0f); }
}  // namespace

void VehicleInput::setButton(Button b, bool down) { state().buttons[static_cast<size_t>(b)] = down; }
bool VehicleInput::button(Button b) { return state().buttons[static_cast<size_t>(b)]; }
void VehicleInput::setWheelSteer(float steer) { state().wheel = clamp1(steer); }
// A console hold, the gear and the sensitivity survive this; only reset() clears those as well.
void VehicleInput::releaseOnScreen() {
  state().buttons.fill(false);
  state().wheel = 0;
}

void VehicleInput::releaseSteering() {
  state().buttons[static_cast<size_t>(Button::SteerLeft)] = false;
  state().buttons[static_cast<size_t>(Button::SteerRight)] = false;
  state().wheel = 0;
}

void VehicleInput::hold(const DriveCommand& c) {
  // Clamped here because sample() returns a held command as it is, past its own clamping.
  state().held = {clamp1(c.throttle), clamp1(c.steer), std::clamp(c.brake, 0.0f, 1.0f)};
  state().holding = true;
}
void VehicleInput::releaseHold() {
  state().holding = false;
  state().held = {};
}
bool VehicleInput::holding() { return state().holding; }

// Zero counts as forward, so the stored gear is only ever 1 or -1.
void VehicleInput::setGear(int gear) { state().gear = gear < 0 ? -1 : 1; }
int VehicleInput::gear() { return state().gear; }

void VehicleInput::setSteerSensitivity(float s) {
  // NaN is the one value unequal to itself; std::clamp would let it through into the steering
  // angles.
  if (s == s) state().steerSensitivity = std::clamp(s, kMinSteer, kMaxSteer);
}
float VehicleInput::steerSensitivity() { return state().steerSensitivity; }

DriveCommand VehicleInput::sample(const eng::Input& in) {
  const State& s = state();
  if (s.holding) return s.held;
  using eng::Key;
  DriveCommand c;
  if (in.keyHeld(Key::Up) || in.keyHeld(Key::W)) c.throttle += 1;
  if (in.keyHeld(Key::Down) || in.keyHeld(Key::S)) c.throttle -= 1;
  if (in.keyHeld(Key::Right) || in.keyHeld(Key::D)) c.steer += 1;
  if (in.keyHeld(Key::Left) || in.keyHeld(Key::A)) c.steer -= 1;
  if (in.keyHeld(Key::Space)) c.brake = 1;
  c.steer += in.leftStick.x;
  // Pulling both triggers subtracts: 0.8 against 0.3 leaves 0.5. The left trigger, like S, lowers
  // the throttle and so can back the vehicle up, whereas Space and the on-screen brake set the
  // brake itself.
  c.throttle += in.throttleAxis - in.brakeAxis;
  if (button(Button::Throttle)) c.throttle += 1;
  if (button(Button::Brake)) c.brake = 1;
  if (button(Button::SteerRight)) c.steer += 1;
  if (button(Button::SteerLeft)) c.steer -= 1;
  c.steer += s.wheel;
  // Clamping waits until everything is summed, so opposing sources cancel first: D plus a wheel at
  // -0.4 steers 0.6, and D plus a wheel at 0.5 makes 1.5, cut to 1.
  c.throttle = clamp1(c.throttle);
  c.steer = clamp1(c.steer);
  c.brake = std::clamp(c.brake, 0.0f, 1.0f);
  return c;
}

void VehicleInput::reset() { state() = State{}; }

}  // namespace kit
