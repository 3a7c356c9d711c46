/*
 * Begins a new input frame at each poll, never ends the run itself, and records opened addresses.
 */
#include "engine/platform/HeadlessPlatform.h"

#include "engine/core/Runtime.h"

namespace eng {

bool HeadlessPlatform::pollEvents(Runtime& rt) {
  rt.input().beginFrame();
  return true;
}

void HeadlessPlatform::openAddress(const std::string& url) { lastOpened_ = url; }

}  // namespace eng
