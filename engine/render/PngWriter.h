// A small PNG encoder: 8-bit RGB or RGBA, zlib stream made of stored
// (uncompressed) deflate blocks, so no compression library is needed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// pixels: height rows of width * channels bytes, top row first; channels 3 or 4.
std::vector<uint8_t> encodePng(const uint8_t* pixels, int width, int height, int channels);
// Writes the file; false (with errors filled) when it cannot be written.
bool writePng(const std::string& path, const uint8_t* pixels, int width, int height, int channels,
              std::string* error = nullptr);
uint32_t crc32(const uint8_t* data, size_t n, uint32_t crc = 0);
uint32_t adler32(const uint8_t* data, size_t n);

}  // namespace eng
