/*
 * Default clock and address recording, for platforms that override neither.
 */
#include "engine/core/Platform.h"

#include <chrono>

namespace eng {

void Platform::openAddress(const std::string& url) { lastOpened_ = url; }

double Platform::now() const {
  using namespace std::chrono;
  // The first call sets zero for all instances.
  static const auto start = steady_clock::now();
  return duration<double>(steady_clock::now() - start).count();
}

}  // namespace eng
