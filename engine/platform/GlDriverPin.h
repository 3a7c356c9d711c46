// Keeps the GL driver that a context loaded in memory until the process
// ends. Mesa unloads its driver when the last context goes, and the leak
// checker then reports the driver's own allocations from an unknown module.
#pragma once
#include <string>
#include <vector>

namespace eng {

// The folders Mesa's DRI drivers are looked for in: $LIBGL_DRIVERS_PATH's,
// then the usual system ones.
std::vector<std::string> glDriverDirs();

// Pins every Mesa DRI driver already loaded (no-op for the others).
void pinGlDriver();

}  // namespace eng
