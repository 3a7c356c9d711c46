// The window's main loop. On the desktop the game owns it; in the browser
// the page does (one call a display frame), so the loop is handed over.
#pragma once
#include <functional>

namespace eng {

class Runtime;

// Calls `frame` once a display frame until it returns false. Returns when
// the loop has ended on the desktop; in the browser it returns at once and
// the page keeps calling (the caller's locals must stay alive: main() never
// returns there). `step` runs one frame of 1/60 s for the console's
// `frames` and `seconds` when they come from outside the loop (the page).
void runFrameLoop(Runtime& rt, std::function<bool()> frame, std::function<void()> step);

}  // namespace eng
