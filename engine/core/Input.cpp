#include "engine/core/Input.h"

namespace eng {

void Input::beginFrame() {}

void Input::endFrame() {
  for (size_t i = 0; i < N; ++i) {
    down_[i] = false;
    up_[i] = false;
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

std::vector<PointerEvent> Input::takePointerEvents() {
  std::vector<PointerEvent> out;
  out.swap(pointer_);
  return out;
}

}  // namespace eng
