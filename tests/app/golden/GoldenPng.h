// The golden images' files: 8-bit RGB PNGs, deflated with zlib (the
// references are committed, so they are kept small), read back with any of
// the five row filters so that a reference re-compressed by another tool
// still reads. Anything else is refused with a reason, never misread.
#pragma once
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/PngWriter.h"

namespace golden {

// The accessors rely on rgb holding width * height * 3 bytes and check no bounds. In an image 4
// wide, pixel (1, 2) starts at byte (2 * 4 + 1) * 3 = 27.
struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // rows top first, 3 bytes a pixel
  const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + x) * 3]; }
  uint8_t* at(int x, int y) { return &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + x) * 3]; }
};

// PNG stores its integers high byte first, whatever the machine's order; four bytes must be
// readable at p.
inline uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

inline void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

// The length counts the data alone, while the CRC covers type and data, hence start is taken after
// the length is written. type must have at least four characters.
inline void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  put32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put32(out, eng::crc32(out.data() + start, out.size() - start));
}

// Empty on success, else why it could not be written.
inline std::string writePng(const std::string& path, const Image& img) {
  std::vector<uint8_t> raw;
  // The extra byte in each row is the filter number that precedes its pixels.
  raw.reserve(static_cast<size_t>(img.height) * (static_cast<size_t>(img.width) * 3 + 1));
  for (int y = 0; y < img.height; ++y) {
    // Each row as its difference from the row above (filter 2): smaller.
    raw.push_back(2);
    for (int x = 0; x < img.width * 3; ++x) {
      const uint8_t up = y > 0 ? img.rgb[static_cast<size_t>(y - 1) * img.width * 3 + x] : 0;
      // The difference wraps modulo 256: 10 under 20 is stored as 246, and the reader's 246 + 20 =
      // 266 is cut back to 10. The first row has zeros above it, so it is stored unchanged.
      raw.push_back(static_cast<uint8_t>(img.rgb[static_cast<size_t>(y) * img.width * 3 + x] - up));
    }
  }
  // packedSize goes in as the worst-case capacity and comes back as the bytes really used, so the
  // buffer is trimmed afterwards.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
    return "compression failed";
  packed.resize(packedSize);
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<uint8_t> ihdr;
  put32(ihdr, static_cast<uint32_t>(img.width));
  put32(ihdr, static_cast<uint32_t>(img.height));
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, filters, no interlace
  chunk(out, "IHDR", ihdr);
  chunk(out, "IDAT", packed);
  chunk(out, "IEND", {});
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  return f ? "" : "cannot write " + path;
}

// Empty on success, else why the file was refused.
inline std::string readPng(const std::string& path, Image& img) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return "cannot open " + path;
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (b.size() < 8 || b[0] != 0x89 || b[1] != 'P') return path + ": not a PNG";
  std::vector<uint8_t> idat;
  int channels = 0;
  // Starts past the 8-byte signature. A chunk takes 12 bytes besides its data: length, type and
  // CRC, 4 each.
  for (size_t p = 8; p + 12 <= b.size();) {
    const uint32_t len = be32(&b[p]);
    if (p + 12 + len > b.size()) return path + ": cut short";
    const std::string type(reinterpret_cast<const char*>(&b[p + 4]), 4);
    const uint8_t* d = &b[p + 8];
    if (type == "IHDR") {
      img.width = static_cast<int>(be32(d));
      img.height = static_cast<int>(be32(d + 4));
      if (d[8] != 8 || (d[9] != 2 && d[9] != 6) || d[12] != 0) return path + ": not 8-bit RGB or RGBA, or interlaced";
      channels = d[9] == 2 ? 3 : 4;
      // A width or height with the top bit set turns negative in the cast and is refused here too.
      // The upper limit bounds the buffers sized from the header below.
      if (img.width <= 0 || img.height <= 0 || img.width > 8192 || img.height > 8192) return path + ": bad size";
    } else if (type == "IDAT") {
      // PNG allows the one zlib stream to be split over several IDAT chunks, so they are joined in
      // file order before inflating.
      idat.insert(idat.end(), d, d + len);
    }
    p += 12 + len;
  }
  if (channels == 0) return path + ": no header";
  const size_t stride = static_cast<size_t>(img.width) * channels;
  std::vector<uint8_t> raw((stride + 1) * img.height);
  uLongf rawSize = static_cast<uLongf>(raw.size());
  // rawSize is the capacity going in and the inflated size coming out, so data either longer or
  // shorter than the header promises is refused.
  if (uncompress(raw.data(), &rawSize, idat.data(), static_cast<uLong>(idat.size())) != Z_OK || rawSize != raw.size())
    return path + ": bad image data";
  // PNG filters treat the row above the first as zeros, so prev starts zeroed.
  std::vector<uint8_t> cur(stride), prev(stride, 0);
  img.rgb.assign(static_cast<size_t>(img.width) * img.height * 3, 0);
  for (int y = 0; y < img.height; ++y) {
    const uint8_t filter = raw[y * (stride + 1)];
    const uint8_t* row = &raw[y * (stride + 1) + 1];
    for (size_t x = 0; x < stride; ++x) {
      // a is the same channel one pixel to the left, c the one above that; both count as 0 for a
      // row's first pixel. The step is channels bytes, so red is predicted from red.
      const int a = x >= static_cast<size_t>(channels) ? cur[x - channels] : 0, up = prev[x];
      const int c = x >= static_cast<size_t>(channels) ? prev[x - channels] : 0;
      int pred = 0;
      switch (filter) {
        case 0: pred = 0; break;
        case 1: pred = a; break;
        case 2: pred = up; break;
        case 3: pred = (a + up) / 2; break;
        case 4: {
          // The Paeth predictor picks whichever neighbour is nearest to a + up - c, ties going to
          // a, then up. With a = 10, up = 20, c = 12 the distances are 8, 2 and 6, so up is
          // chosen.
          const int pa = std::abs(up - c), pb = std::abs(a - c), pc = std::abs(a + up - 2 * c);
          pred = pa <= pb && pa <= pc ? a : pb <= pc ? up : c;
          break;
        }
        default: return path + ": unknown row filter";
      }
      cur[x] = static_cast<uint8_t>(row[x] + pred);
    }
    // Copies three channels a pixel, dropping the alpha of an RGBA file.
    for (int x = 0; x < img.width; ++x)
      for (int k = 0; k < 3; ++k) img.at(x, y)[k] = cur[static_cast<size_t>(x) * channels + k];
    // The decoded row becomes the row above for the next one. cur then holds stale bytes, but each
    // is overwritten before a reads it.
    std::swap(cur, prev);
  }
  return "";
}

}  // namespace golden
