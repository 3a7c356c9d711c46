// What one frame shows, gathered from the scene by the RenderSystem and
// drawn by the SceneRenderer: the view, the sky, the lights, the meshes and
// the particles. Plain data, so the renderer can be tested and measured
// without a running scene.
#pragma once
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/render/Meshes.h"
#include "engine/render/Skybox.h"

namespace eng {

enum class ClearMode { Skybox, Color, Nothing };

struct FrameView {
  Vec3 position{0, 0, 0};
  Vec3 forward{0, 0, 1};
  Vec3 up{0, 1, 0};
  float fovY = 60;         // degrees
  float nearPlane = 0.1f;  // metres
  float farPlane = 1000;   // metres
  ClearMode clear = ClearMode::Skybox;
  Vec4 background{0.1f, 0.1f, 0.12f, 1};  // for ClearMode::Color
};

struct FrameLight {
  enum class Type { Directional, Point, Spot } type = Type::Point;
  Vec3 position{0, 0, 0};
  Vec3 direction{0, -1, 0};  // where the light travels (directional and spot)
  Vec3 color{1, 1, 1};
  float intensity = 1;
  float range = 10;      // metres (point and spot)
  float spotAngle = 45;  // full cone angle, degrees
};

struct FrameInstance {
  MeshKind mesh = MeshKind::Box;
  Material material;
  Mat4 world{1.0f};
  int model = -1;  // modelId() of the model drawn instead of the mesh; -1 none
  bool castShadows = true;
};

struct FrameParticle {
  Vec3 position;
  float size;  // metres, edge of the billboard
  Vec4 color;
};

struct FrameScene {
  bool hasView = false;  // without a view only the clear colour is drawn
  FrameView view;
  Skybox sky;
  std::vector<FrameLight> lights;
  std::vector<FrameInstance> instances;
  std::vector<FrameParticle> particles;
  void clear() {
    hasView = false;
    lights.clear();
    instances.clear();
    particles.clear();
  }
};

}  // namespace eng
