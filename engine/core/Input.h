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

  // Analog sticks and triggers from a gamepad, -1..1.
  Vec2 leftStick{0, 0};
  float throttleAxis = 0, brakeAxis = 0;

 private:
  static size_t idx(Key k) { return static_cast<size_t>(k); }
  static constexpr size_t N = static_cast<size_t>(Key::Count);
  std::array<bool, N> held_{}, down_{}, up_{}, releaseNext_{};
  std::vector<PointerEvent> pointer_;
};

}  // namespace eng
