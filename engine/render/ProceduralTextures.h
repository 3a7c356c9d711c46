// The procedural surface textures, made on the CPU at start-up: 256 x 256
// RGBA8, tileable. Most are grey patterns that the material colour tints;
// cropRows (green rows on soil) and roadMarkings (white lines on asphalt)
// carry their own colours and look right under a white material.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/render/Material.h"

namespace eng {

constexpr int kTextureSize = 256;

// kTextureSize * kTextureSize * 4 bytes, rows from v = 0.
std::vector<uint8_t> makeTexture(TextureKind kind);

}  // namespace eng
