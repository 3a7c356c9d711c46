// Saving what the window shows as a PNG.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// Reads the current GL context's back buffer (call after drawing, before the
// swap) and writes it as an RGB PNG. False when there is no context or the
// file cannot be written.
bool saveScreenshot(const std::string& pngPath);
// The back buffer as RGB rows, top row first; empty without a GL context.
std::vector<uint8_t> readBackBuffer(int& width, int& height);

}  // namespace eng
