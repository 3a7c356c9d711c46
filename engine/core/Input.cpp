/*
 * Keeps held keys and their one-frame edges, queues pointer events and merges drag, keys and stick
 * into one camera turn.
 */
#include "engine/core/Input.h"

#include <cmath>

namespace eng {

void Input::beginFrame() {}

void Input::endFrame() {
  lookDrag = Vec2(0);
  wheel = 0;
  for (size_t i = 0; i < N; ++i) {
    down_[i] = false;
    up_[i] = false;
    // Runs after the edges are cleared, so the up edge set here lasts through the next frame.
    if (releaseNext_[i]) {
      releaseNext_[i] = false;
      held_[i] = false;
      up_[i] = true;
    }
  }
}

void Input::setKey(Key k, bool down) {
  size_t i = idx(k);
  if (down && !held_[i]) down_[i] = true;
  if (!down && held_[i]) up_[i] = true;
  held_[i] = down;
}

void Input::pressOnce(Key k) {
  setKey(k, true);
  releaseNext_[idx(k)] = true;
}

Input::Look Input::look(float dt) const {
  Look l;
  float keys = (keyHeld(Key::X) ? 1.0f : 0.0f) - (keyHeld(Key::Z) ? 1.0f : 0.0f);
  // Drag is already a distance for this frame; only the rates per second are scaled by dt.
  l.yaw = lookDrag.x * kDragDegrees + (keys * kKeyDegrees + rightStick.x * kStickDegrees) * dt;
  l.tilt = lookDrag.y * kDragDegrees - rightStick.y * kStickDegrees * 0.5f * dt;
  // Two notches give 0.81, none gives 1.
  l.zoom = std::pow(kWheelZoom, wheel);
  l.turned = l.yaw != 0 || l.tilt != 0;
  return l;
}

std::vector<PointerEvent> Input::takePointerEvents() {
  std::vector<PointerEvent> out;
  out.swap(pointer_);
  return out;
}

}  // namespace eng
