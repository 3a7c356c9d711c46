/*
 * Draws a frame in a fixed order: gather fills frame_ from the object tree, the scene renderer
 * draws it, through scaled_ when a smaller size is asked for, and the UI follows at the window's
 * size. The first render sets up the GL resources through init if nobody has; once that has
 * failed, later frames return at once. A requested screenshot is saved after the UI pass, so it
 * holds both.
 */
#include "engine/render/RenderSystem.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>

#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/UiDrawList.h"

namespace eng {

// tried_ is set before anything can fail, which stops render from retrying each frame. A direct
// call does try again, and after a success it returns true at once.
bool RenderSystem::init() {
  tried_ = true;
  if (ready_) return true;
  if (!SDL_GL_GetCurrentContext()) {
    error_ = "no GL context is current";
    return false;
  }
  if (!scene_.init()) {
    error_ = scene_.error();
    return false;
  }
  if (!ui_.init()) {
    error_ = ui_.error();
    return false;
  }
  ready_ = true;
  return true;
}

namespace {
// Walks the tree depth first, multiplying matrices from the root down and filling out on the way.
// Which camera wins is known only at the end, so best and bestWorld hold the leader until gather
// writes the view. best is a plain pointer into the scene, to be used before objects can change.
struct Gatherer {
  FrameScene& out;
  float dt;
  bool night;
  const Camera* best = nullptr;
  Mat4 bestWorld{1.0f};

  void walk(const Object& o, const Mat4& parent) {
    // Returning here skips the children too, so an inactive parent hides its whole subtree and the
    // emitters in it stand still.
    if (!o.activeSelf() || o.destroyed()) return;
    Mat4 world = parent * o.localMatrix();
    for (auto& c : o.components()) {
      if (!c->isActiveAndEnabled()) continue;
      Component* p = c.get();
      if (auto* mr = dynamic_cast<MeshRenderer*>(p)) {
        out.instances.push_back({mr->mesh, mr->material, world, mr->modelSlot(), mr->castShadows});
      } else if (auto* cam = dynamic_cast<Camera*>(p)) {
        // The strict comparison keeps the first camera found when depths are equal.
        if (!best || cam->depth > best->depth) {
          best = cam;
          bestWorld = world;
        }
      } else if (auto* l = dynamic_cast<Light*>(p)) {
        if (l->nightOnly && !night) continue;
        FrameLight f;
        f.type = l->kind;
        f.position = Vec3(world[3]);
        Vec3 fwd = Vec3(world[2]);
        // A direction set on the light wins and is passed on unnormalised. A zero one means the
        // object's +Z axis, and a scale that flattens that axis falls back to (0, 0, 1) instead of
        // dividing by zero.
        f.direction = glm::length(l->direction) > 1e-6f ? l->direction
                      : glm::length(fwd) > 1e-6f        ? glm::normalize(fwd)
                                                        : Vec3(0, 0, 1);
        f.color = Vec3(l->color);
        f.intensity = l->intensity;
        f.range = l->range;
        f.spotAngle = l->spotAngle;
        out.lights.push_back(f);
      } else if (auto* pe = dynamic_cast<ParticleEmitter*>(p)) {
        // This makes gather more than a read: a second call with the same dt moves the particles
        // on again.
        pe->simulate(dt, world);
        pe->appendTo(out.particles);
      }
    }
    for (auto& ch : o.children()) walk(*ch, world);
  }
};
}  // namespace

void RenderSystem::gather(Runtime& rt, FrameScene& out, float dt) {
  out.clear();
  if (auto* settings = RenderSettings::find(rt)) out.sky = settings->skybox();
  else out.sky = Skybox::day();
  // A sky with stars counts as night, which lets the nightOnly lights through.
  Gatherer g{out, dt, out.sky.stars};
  for (auto& r : rt.roots()) g.walk(*r, Mat4(1.0f));
  if (g.best) {
    FrameView& v = out.view;
    v.position = Vec3(g.bestWorld[3]);
    Vec3 f = Vec3(g.bestWorld[2]), u = Vec3(g.bestWorld[1]);
    v.forward = glm::length(f) > 1e-6f ? glm::normalize(f) : Vec3(0, 0, 1);
    v.up = glm::length(u) > 1e-6f ? glm::normalize(u) : Vec3(0, 1, 0);
    v.fovY = g.best->fov;
    v.nearPlane = g.best->nearPlane;
    v.farPlane = g.best->farPlane;
    v.clear = g.best->clear;
    v.background = g.best->background;
    out.hasView = true;
  }
}

void RenderSystem::render(Runtime& rt) {
  if (!ready_) {
    if (tried_) return;  // failed once already; said so in the log
    if (!init()) {
      rt.log().write("RenderSystem: " + error_);
      return;
    }
  }
  SDL_Window* win = SDL_GL_GetCurrentWindow();
  if (!win) return;
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(win, &w, &h);
  if (w <= 0 || h <= 0) return;
  using Clock = std::chrono::steady_clock;
  auto ms = [](Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
  };
  auto t0 = Clock::now();
  gather(rt, frame_, static_cast<float>(rt.deltaTime()));
  auto t1 = Clock::now();
  scene_.setContentDir(rt.config().contentDir);
  // The player's quality: shadows, and the scene drawn at a share of the
  // window's pixels, then stretched over it (the UI stays sharp).
  const RenderSettings* quality = RenderSettings::find(rt);
  scene_.setShadows(!quality || quality->shadows());
  const float scale = quality ? quality->renderScale() : 1.0f;
  sceneWidth_ = w;
  sceneHeight_ = h;
  if (scale < 1.0f) {
    // Rounded to the nearest pixel and held to at least 1: a width of 1279 at scale 0.5 gives 640.
    const int sw = std::max(1, static_cast<int>(static_cast<float>(w) * scale + 0.5f));
    const int sh = std::max(1, static_cast<int>(static_cast<float>(h) * scale + 0.5f));
    // When bind fails, the size fields keep the window's values, so the scene is drawn at full
    // size and present is skipped below.
    if (scaled_.bind(sw, sh)) {
      sceneWidth_ = sw;
      sceneHeight_ = sh;
    } else if (!scaled_.error().empty() && !scaledFailed_) {
      scaledFailed_ = true;
      rt.log().write("RenderSystem: drawing at the full size: " + scaled_.error());
    }
  }
  scene_.draw(frame_, sceneWidth_, sceneHeight_);
  if (sceneWidth_ != w || sceneHeight_ != h) scaled_.present(w, h);
  for (auto& e : scene_.takeModelErrors()) rt.log().write("RenderSystem: " + e);
  if (finishEachPass_) glFinish();
  auto t2 = Clock::now();
  if (uiSource_) {
    if (const DrawList* list = uiSource_()) ui_.draw(*list, w, h);
  }
  if (finishEachPass_) glFinish();
  auto t3 = Clock::now();
  passTimes_ = {ms(t0, t1), ms(t1, t2), ms(t2, t3)};
  if (!screenshotPath_.empty()) {
    // The path is taken and cleared before saving, so a request is served once even if it fails.
    std::string path = std::move(screenshotPath_);
    screenshotPath_.clear();
    bool ok = saveScreenshot(path);
    lastScreenshot_ = ok ? path : std::string();
    rt.log().write(ok ? "screenshot saved: " + path : "screenshot failed: " + path);
  }
  // After the first frame, the scene's programs are made a piece a frame
  // (a scene with a camera makes the rest at once), so the first frame of a
  // menu waits only for the UI's.
  if (framesRendered_++ > 0 && !scene_.prepared()) scene_.prepareStep();
  if (!scene_.error().empty() && !sceneErrorLogged_) {
    sceneErrorLogged_ = true;
    rt.log().write("RenderSystem: the scene is not drawn: " + scene_.error());
  }
}

}  // namespace eng
