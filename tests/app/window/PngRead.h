// Reads the PNGs build/furrow writes with --screenshot: 8-bit RGB or RGBA,
// filter 0, stored deflate blocks (what engine/render/PngWriter makes).
// Anything else is refused with a reason, never misread.
#pragma once
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace app::test {

// Pixels lie row after row with channels bytes each, so in an RGB image 1280 wide, at(2, 1) starts
// at byte (1 * 1280 + 2) * 3 = 3846. x and y must lie inside the image; alpha is skipped.
struct Image {
  int width = 0, height = 0, channels = 0;
  std::vector<uint8_t> pixels;  // rows top first
  struct Rgb {
    int r = 0, g = 0, b = 0;
  };
  Rgb at(int x, int y) const {
    size_t i =
        (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * static_cast<size_t>(channels);
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
  }
};

// PNG stores numbers high byte first: 00 00 05 00 gives 1280. The caller must have four bytes at
// p.
inline uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Empty error on success.
inline std::string readPng(const std::string& path, Image& img) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return "cannot open " + path;
  std::vector<uint8_t> d((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (d.size() < 8 || !std::equal(sig, sig + 8, d.begin())) return "not a PNG";
  std::vector<uint8_t> z;
  // A chunk is a length, a type, the body and a checksum, so it takes 12 bytes besides its body.
  for (size_t p = 8; p + 12 <= d.size();) {
    uint32_t len = be32(&d[p]);
    std::string type(reinterpret_cast<const char*>(&d[p + 4]), 4);
    if (p + 12 + len > d.size()) return "truncated chunk " + type;
    const uint8_t* body = &d[p + 8];
    if (type == "IHDR") {
      img.width = static_cast<int>(be32(body));
      img.height = static_cast<int>(be32(body + 4));
      if (body[8] != 8 || (body[9] != 2 && body[9] != 6) || body[12] != 0) return "unsupported PNG format";
      img.channels = body[9] == 2 ? 3 : 4;
    } else if (type == "IDAT") {
      // One zlib stream may be cut anywhere between IDAT chunks, so the pieces are joined before
      // any block is read.
      z.insert(z.end(), body, body + len);
    }
    p += 12 + len;
  }
  if (img.width <= 0 || img.height <= 0) return "no IHDR";
  std::vector<uint8_t> raw;
  size_t p = 2;  // zlib header
  for (bool last = false; !last;) {
    // A stored block opens with five bytes: the flags, the length low byte first, and the length's
    // complement.
    if (p + 5 > z.size()) return "truncated deflate stream";
    uint8_t h = z[p];
    last = h & 1;
    if ((h >> 1) & 3) return "compressed deflate blocks are not read here";
    uint16_t n = uint16_t(z[p + 1] | z[p + 2] << 8);
    if (p + 5 + n > z.size()) return "truncated stored block";
    raw.insert(raw.end(), z.begin() + static_cast<long>(p + 5), z.begin() + static_cast<long>(p + 5 + n));
    p += 5 + n;
  }
  size_t row = static_cast<size_t>(img.width) * static_cast<size_t>(img.channels);
  // Each row has one filter byte in front: 1280 x 720 RGB needs 3841 * 720 = 2765520 bytes.
  if (raw.size() != (row + 1) * static_cast<size_t>(img.height)) return "wrong amount of pixel data";
  img.pixels.clear();
  for (int y = 0; y < img.height; ++y) {
    const uint8_t* r = &raw[static_cast<size_t>(y) * (row + 1)];
    if (r[0] != 0) return "row filter other than 0";
    img.pixels.insert(img.pixels.end(), r + 1, r + 1 + row);
  }
  return {};
}

}  // namespace app::test
