// Surface look of a mesh: a colour and one of the procedural textures.
// In content: {"color": "#aa8855", "texture": "furrows", "tiling": [4, 4]},
// or just "#aa8855". Unknown keys and texture names are load errors.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Codec.h"
#include "engine/core/Math.h"

namespace eng {

enum class TextureKind {
  None,
  Soil,
  Furrows,
  CropRows,
  Grass,
  Asphalt,
  RoadMarkings,
  Wood,
  Metal,
  // Field work, in colour (a white material shows them as they are); one
  // tile is one patch (1.5 m), rows run along v.
  Stubble,   // cut straw in rows over dry soil: before ploughing, after harvest
  Ploughed,  // turned furrows, four a tile, with clods
  SeedRows,  // harrowed soil with eight drilled rows
  Headland,  // the trodden strip round a field, with tyre tracks along v
  Count
};

const char* textureKindName(TextureKind k);
std::optional<TextureKind> parseTextureKind(std::string_view name);
std::string textureKindList();

struct Material {
  Vec4 color{1, 1, 1, 1};  // linear RGBA, multiplies the texture
  TextureKind texture = TextureKind::None;
  Vec2 tiling{1, 1};   // texture repeats across the mesh's UV range
  float emissive = 0;  // 0..1, share of the colour that ignores lighting (lamps)
  bool operator==(const Material&) const = default;

  // Throws FieldError naming what is wrong.
  static Material fromJson(const nlohmann::json& j);
  nlohmann::json toJson() const;
};

// "#rrggbb", or "#rrggbbaa" when alpha is below 1.
std::string colorToHex(const Vec4& c);
std::string colorToHex(const Vec3& c);
Vec4 colorFromJson(const nlohmann::json& j);  // throws FieldError

template <>
struct Codec<Material> {
  static void read(const nlohmann::json& j, Material& v, LoadCtx&) { v = Material::fromJson(j); }
  static std::string write(const Material& v);
  // Console text: the same JSON as in content, or a bare colour.
  static void parse(const std::string& s, Material& v, Runtime&);
  static void remap(Material&, const RefRemap&) {}
};

}  // namespace eng
