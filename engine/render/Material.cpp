/*
 * Converts a surface look between JSON and the Material struct. Reading starts with either a bare
 * colour string or an object whose keys overwrite the defaults one by one. A wrong value or an
 * unknown key throws FieldError, and an object's errors are rethrown with the key in front.
 * Texture names and enum values are translated through one table, which also supplies the list of
 * known names for error messages.
 */
#include "engine/render/Material.h"

#include <cmath>
#include <cstdio>

namespace eng {

// Indexed by TextureKind, so the order must follow the enum; a name in the wrong place would load
// and save as another texture.
static const char* const kTextureNames[] = {"none", "soil",  "furrows", "cropRows", "grass",    "asphalt", "roadMarkings",
                                            "wood", "metal", "stubble", "ploughed", "seedRows", "headland"};

const char* textureKindName(TextureKind k) {
  auto i = static_cast<size_t>(k);
  return i < std::size(kTextureNames) ? kTextureNames[i] : "?";
}

std::optional<TextureKind> parseTextureKind(std::string_view name) {
  for (size_t i = 0; i < std::size(kTextureNames); ++i)
    if (name == kTextureNames[i]) return static_cast<TextureKind>(i);
  return std::nullopt;
}

std::string textureKindList() {
  std::string s;
  for (auto* n : kTextureNames) s += (s.empty() ? "" : ", ") + std::string(n);
  return s;
}

// Clamps before scaling, so 1.7 gives 255 and -0.2 gives 0; 0.5 becomes 127.5 and rounds to 128.
static int toByte(float v) { return static_cast<int>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f)); }

std::string colorToHex(const Vec4& c) {
  char buf[16];
  // Alpha is compared after rounding, so 0.999 (254.7, rounded to 255) still gets the short form.
  if (toByte(c.a) == 255) std::snprintf(buf, sizeof buf, "#%02x%02x%02x", toByte(c.r), toByte(c.g), toByte(c.b));
  else std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a));
  return buf;
}

std::string colorToHex(const Vec3& c) { return colorToHex(Vec4(c, 1)); }

Vec4 colorFromJson(const nlohmann::json& j) {
  using C = VecCodec<Vec4, 4>;
  if (j.is_string()) return C::parseColor(j.get<std::string>());
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    // Starts at one so that a three-element array leaves alpha opaque.
    Vec4 c(1.0f);
    for (size_t i = 0; i < j.size(); ++i) c[static_cast<int>(i)] = C::num(j[i]);
    return c;
  }
  throw FieldError("expected a colour like \"#rrggbb\" or [r, g, b], got " + j.dump());
}

Material Material::fromJson(const nlohmann::json& j) {
  Material m;
  if (j.is_string()) {
    m.color = colorFromJson(j);
    return m;
  }
  if (!j.is_object())
    throw FieldError("expected a material like {\"color\": \"#aa8855\", \"texture\": \"soil\"}, got " + j.dump());
  for (auto& [key, val] : j.items()) {
    try {
      if (key == "color") {
        m.color = colorFromJson(val);
      } else if (key == "texture") {
        if (!val.is_string()) throw FieldError("expected a texture name, got " + val.dump());
        auto k = parseTextureKind(val.get<std::string>());
        if (!k) throw FieldError("unknown texture \"" + val.get<std::string>() + "\" (known: " + textureKindList() + ")");
        m.texture = *k;
      } else if (key == "tiling") {
        if (val.is_number()) {
          m.tiling = Vec2(val.get<float>());
        } else if (val.is_array() && val.size() == 2 && val[0].is_number() && val[1].is_number()) {
          m.tiling = Vec2(val[0].get<float>(), val[1].get<float>());
        } else {
          throw FieldError("expected a number or [u, v], got " + val.dump());
        }
      } else if (key == "emissive") {
        if (!val.is_number()) throw FieldError("expected a number, got " + val.dump());
        m.emissive = val.get<float>();
      } else {
        throw FieldError("unknown key (known: color, texture, tiling, emissive)");
      }
    } catch (const FieldError& e) {
      throw FieldError("material \"" + key + "\": " + e.what());
    }
  }
  return m;
}

nlohmann::json Material::toJson() const {
  nlohmann::json j;
  j["color"] = colorToHex(color);
  j["texture"] = textureKindName(texture);
  // Default tiling and emissive are left out; fromJson fills them in again from a fresh Material.
  if (tiling != Vec2(1, 1)) j["tiling"] = {tiling.x, tiling.y};
  if (emissive != 0) j["emissive"] = emissive;
  return j;
}

std::string Codec<Material>::write(const Material& v) { return v.toJson().dump(); }

void Codec<Material>::parse(const std::string& s, Material& v, Runtime&) {
  // With exceptions off, malformed text comes back as a discarded value, which is how #aa8855
  // without quotes is recognised. The target is assigned after fromJson returns, so a throw leaves
  // it as it was.
  nlohmann::json j = nlohmann::json::parse(s, nullptr, false);
  if (j.is_discarded()) j = s;  // a bare colour without quotes
  v = Material::fromJson(j);
}

}  // namespace eng
