// Input state for one frame, filled by the platform (window or headless) and
// by console commands. Keys are the game's own small set.
#pragma once
#include <array>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

enum class Key {
  Back,  // Escape, and the Android back key
  Up,
  Down,
  Left,
  Right,
  W,
  A,
  S,
  D,
  E,
  Space,
  Q,
  G,
  C,
  P,
  Enter,
  F11,
  Console,  // the backquote key: opens the console overlay in the window
  Shift,    // either shift key: the farmer runs while it is held
  Z,        // turns the camera round to the left while held
  X,        // turns the camera round to the right while held
  Count
};

struct PointerEvent {
  enum Type { Down, Up, Move } type;
  Vec2 pos;  // in reference UI units (1280x720, origin top-left)
  int id = 0;
};

class Input {
 public:
  // Called by the platform at the start of a frame, before it feeds the
  // frame's events. Edges are not cleared here but by endFrame, so that keys
  // set between frames (console commands) are seen by the next frame.
  void beginFrame();
  // Called by the runtime at the end of every frame: this frame's down/up
  // edges end, and keys pressed once are released (up edge next frame).
  void endFrame();
  void setKey(Key k, bool down);
  void pressOnce(Key k);                               // down this frame, released next frame
  bool keyDown(Key k) const { return down_[idx(k)]; }  // went down this frame
  bool keyHeld(Key k) const { return held_[idx(k)]; }
  bool keyUp(Key k) const { return up_[idx(k)]; }
  bool backPressed() const { return keyDown(Key::Back); }

  void pushPointer(const PointerEvent& e) { pointer_.push_back(e); }
  std::vector<PointerEvent> takePointerEvents();

  // What the player plays with, as the platform saw it last: a key or the
  // mouse, a finger on the screen, a gamepad. Hints on screen name the
  // control on that device (a key, an on-screen button, a pad button).
  // The console's key, tap and pointer commands leave it as it is.
  enum class Device { KeyboardMouse, Touch, Gamepad };
  Device device = Device::KeyboardMouse;

  // Analog sticks and triggers from a gamepad, -1..1 (up positive).
  Vec2 leftStick{0, 0};
  Vec2 rightStick{0, 0};  // turns the camera
  float throttleAxis = 0, brakeAxis = 0;

  // Turning the camera by hand, this frame only (endFrame clears them).
  // lookDrag: how far a drag moved, in reference UI units (x right, y
  // down): the mouse moved with its right or middle button held, and
  // presses on the free part of the screen (the UI adds those, each finger
  // on its own). wheel: mouse wheel notches, positive away from the player.
  Vec2 lookDrag{0, 0};
  float wheel = 0;

  // The camera turn asked for this frame, from all of the above and the Z
  // and X keys, for a camera that orbits what it follows.
  struct Look {
    float yaw = 0;        // degrees to turn the view to the right (the camera goes round to the left)
    float tilt = 0;       // degrees to raise the camera (so it looks further down)
    float zoom = 1;       // factor for the camera's distance (below 1: closer)
    bool turned = false;  // yaw or tilt asked for this frame
  };
  static constexpr float kDragDegrees = 0.3f;     // degrees per reference unit dragged
  static constexpr float kKeyDegrees = 100.0f;    // degrees per second while Z or X is held
  static constexpr float kStickDegrees = 150.0f;  // degrees per second at full stick
  static constexpr float kWheelZoom = 0.9f;       // distance factor per notch towards the screen
  Look look(float dt) const;

 private:
  static size_t idx(Key k) { return static_cast<size_t>(k); }
  static constexpr size_t N = static_cast<size_t>(Key::Count);
  std::array<bool, N> held_{}, down_{}, up_{}, releaseNext_{};
  std::vector<PointerEvent> pointer_;
};

}  // namespace eng
