// The scene's sky: a three-colour gradient with an optional star field, and
// the light and fog that go with it. Game components hold skyboxes as fields
// (a day sky and a night sky) and hand one to RenderSettings::setSkybox.
// In content: "day", "night", or an object such as
//   {"base": "night", "top": "#04060f", "stars": true, "fogDensity": 0.004}
// where "base" picks the preset the other keys change.
#pragma once
#include <string>

#include "engine/core/Codec.h"
#include "engine/core/Math.h"

namespace eng {

struct Skybox {
  Vec3 top{0.22f, 0.45f, 0.85f};      // colour straight up
  Vec3 horizon{0.70f, 0.82f, 0.95f};  // colour at the horizon
  Vec3 ground{0.36f, 0.34f, 0.30f};   // colour below the horizon
  Vec3 sunColor{1.0f, 0.96f, 0.88f};
  float sunIntensity = 1.0f;             // multiplies the scene's directional light (or the default sun)
  Vec3 sunDirection{0.35f, 0.8f, 0.3f};  // towards the sun, used when the scene has no directional light
  float ambient = 0.45f;                 // 0..1, light from the sky on every surface
  Vec3 fogColor{0.70f, 0.80f, 0.90f};
  float fogDensity = 0.0025f;  // per metre (exp2 fog); 0 turns fog off
  bool stars = false;          // night sky; also switches on lights marked nightOnly
  bool operator==(const Skybox&) const = default;

  static Skybox day();
  static Skybox night();
  static Skybox fromJson(const nlohmann::json& j);  // throws FieldError
  nlohmann::json toJson() const;
};

// The skybox material as game fields name it.
using SkyboxMaterial = Skybox;

template <>
struct Codec<Skybox> {
  static void read(const nlohmann::json& j, Skybox& v, LoadCtx&) { v = Skybox::fromJson(j); }
  static std::string write(const Skybox& v) { return v.toJson().dump(); }
  static void parse(const std::string& s, Skybox& v, Runtime&);
  static void remap(Skybox&, const RefRemap&) {}
};

}  // namespace eng
