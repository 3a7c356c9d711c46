/*
 * Registers the render components with the type registry, pairing each content name with a member
 * pointer so that loading code can reach a field by its string. Enum values are spelt as words by
 * the codecs in RenderTypes.h. It also holds the hook that passes a scene's skybox on to the
 * render settings.
 */
#include "engine/render/RenderTypes.h"

#include "engine/core/Runtime.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SceneSky.h"

namespace eng {

// The settings are found through the component's own runtime, so a sky affects only the runtime it
// wakes in.
void SceneSky::awake() { RenderSettings::of(rt()).setSceneSkybox(skybox); }

void registerRenderTypes(TypeRegistry& types) {
  // The strings are what scene files spell: changing one breaks content that uses the old name,
  // while a C++ member can be renamed freely.
  types.add<MeshRenderer>("MeshRenderer")
      .field("mesh", &MeshRenderer::mesh)
      .field("material", &MeshRenderer::material)
      .field("model", &MeshRenderer::model)
      .field("castShadows", &MeshRenderer::castShadows);
  types.add<Camera>("Camera")
      .field("fov", &Camera::fov)
      .field("nearPlane", &Camera::nearPlane)
      .field("farPlane", &Camera::farPlane)
      .field("depth", &Camera::depth)
      .field("clear", &Camera::clear)
      .field("background", &Camera::background);
  types.add<Light>("Light")
      .field("kind", &Light::kind)
      .field("color", &Light::color)
      .field("intensity", &Light::intensity)
      .field("range", &Light::range)
      .field("spotAngle", &Light::spotAngle)
      .field("direction", &Light::direction)
      .field("nightOnly", &Light::nightOnly);
  types.add<ParticleEmitter>("ParticleEmitter")
      .field("kind", &ParticleEmitter::kind)
      .field("emitting", &ParticleEmitter::emitting)
      .field("rate", &ParticleEmitter::rate)
      .field("sizeScale", &ParticleEmitter::sizeScale)
      .field("tint", &ParticleEmitter::tint);
  types.add<SceneSky>("SceneSky").field("skybox", &SceneSky::skybox);
}

}  // namespace eng
