/*
 * Calls the frame function back to back until it returns false.
 */
#include "engine/platform/FrameLoop.h"

namespace eng {

void runFrameLoop(Runtime&, std::function<bool()> frame, std::function<void()>) {
  while (frame()) {
  }
}

}  // namespace eng
