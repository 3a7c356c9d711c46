// The player's driving input, shared by every source: keyboard (arrows or
// WASD, Space for the handbrake), gamepad (left stick steers, right trigger
// drives, left trigger brakes and reverses), the on-screen controls
// (MobileControls) and the console's `drive` command, which holds its values
// until the next `drive` (`drive 0 0 0` hands control back).
// The state lives for the process, like the control scheme.
#pragma once

namespace eng {
class Input;
}

namespace kit {

struct DriveCommand {
  float throttle = 0;  // -1..1: forward in the selected gear; negative brakes, then backs up
  float steer = 0;     // -1 (left) .. 1 (right)
  float brake = 0;     // 0..1
};

class VehicleInput {
 public:
  enum class Button { SteerLeft, SteerRight, Throttle, Brake, Count };

  // On-screen controls.
  static void setButton(Button b, bool down);
  static bool button(Button b);
  static void setWheelSteer(float steer);  // -1..1 from the steering wheel, 0 when let go
  static void releaseOnScreen();
  // Lets go of the steering buttons and the wheel only (the pedals stay held).
  static void releaseSteering();

  // Console hold.
  static void hold(const DriveCommand& c);
  static void releaseHold();
  static bool holding();

  // Selected gear: 1 forward, -1 reverse.
  static void setGear(int gear);
  static int gear();

  // The player's steering sensitivity (kMinSteer..kMaxSteer, 1 as the
  // vehicle is tuned): how far and how fast the wheels of a player-driven
  // vehicle turn for a full steer. Set clamps it; NaN leaves it.
  static constexpr float kMinSteer = 0.5f, kMaxSteer = 1.5f;
  static void setSteerSensitivity(float s);
  static float steerSensitivity();

  // All sources combined for this frame.
  static DriveCommand sample(const eng::Input& in);
  // Back to the start-of-program state (tests).
  static void reset();
};

}  // namespace kit
