// Registers the render components and their fields. Needs no GL context:
// scene files carry these components in headless runs too.
//   MeshRenderer  mesh, material
//   Camera        fov, nearPlane, farPlane, depth, clear, background
//   Light         kind, color, intensity, range, spotAngle, direction, nightOnly
//   ParticleEmitter kind, emitting, rate, sizeScale, tint
//   SceneSky      skybox
#pragma once
#include <string>

#include "engine/core/Codec.h"
#include "engine/render/FrameScene.h"
#include "engine/render/Meshes.h"
#include "engine/render/ParticleEmitter.h"

namespace eng {

class TypeRegistry;

void registerRenderTypes(TypeRegistry& types);

// Codec for the render layer's enums, spelt by name in content and on the console.
template <class E>
struct RenderEnumNames;
template <>
struct RenderEnumNames<MeshKind> {
  static constexpr const char* names[] = {"box", "cylinder", "wheel", "sphere", "capsule", "cone", "plane", "terrain"};
  static constexpr const char* what = "mesh";
};
template <>
struct RenderEnumNames<ClearMode> {
  static constexpr const char* names[] = {"skybox", "color", "nothing"};
  static constexpr const char* what = "clear mode";
};
template <>
struct RenderEnumNames<FrameLight::Type> {
  static constexpr const char* names[] = {"directional", "point", "spot"};
  static constexpr const char* what = "light type";
};
template <>
struct RenderEnumNames<ParticleKind> {
  static constexpr const char* names[] = {"dust", "spray", "seeds", "chaff", "smoke"};
  static constexpr const char* what = "particle kind";
};

template <class E>
struct RenderEnumCodec {
  using N = RenderEnumNames<E>;
  static E fromString(const std::string& s) {
    for (size_t i = 0; i < std::size(N::names); ++i)
      if (s == N::names[i]) return static_cast<E>(i);
    std::string known;
    for (auto* n : N::names) known += (known.empty() ? "" : ", ") + std::string(n);
    throw FieldError(std::string("unknown ") + N::what + " \"" + s + "\" (known: " + known + ")");
  }
  static void read(const FieldValue& j, E& v, LoadCtx&) {
    if (!j.isString()) throw FieldError(std::string("expected a ") + N::what + " name, got " + j.dump());
    v = fromString(std::string(j.string()));
  }
  static void read(const nlohmann::json& j, E& v, LoadCtx& ctx) { read(FieldValue(j), v, ctx); }
  static std::string write(const E& v) {
    auto i = static_cast<size_t>(v);
    return i < std::size(N::names) ? N::names[i] : "?";
  }
  static void parse(const std::string& s, E& v, Runtime&) { v = fromString(s); }
  static void remap(E&, const RefRemap&) {}
};

template <>
struct Codec<MeshKind> : RenderEnumCodec<MeshKind> {};
template <>
struct Codec<ClearMode> : RenderEnumCodec<ClearMode> {};
template <>
struct Codec<FrameLight::Type> : RenderEnumCodec<FrameLight::Type> {};
template <>
struct Codec<ParticleKind> : RenderEnumCodec<ParticleKind> {};

}  // namespace eng
