// Frame time at 1280 x 720 in the offscreen window (software GL on a
// machine without a display): an empty frame (clear and swap) beside a scene
// of 2,000 lit boxes gathered from the runtime and drawn by the
// RenderSystem. Each frame ends with glFinish so the time is the GPU's too.
// Reports the median and the 95th percentile over 600 frames.
//   SDL_VIDEODRIVER=offscreen ./bench_render
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/core/PrefStore.h"
#include "engine/core/Runtime.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTypes.h"
#include "tests/support/WindowRuntime.h"

namespace {

// Times single frames on the steady clock and keeps every sample, because the benchmark library's
// own mean would hide slow frames. The constructor opens the window runtime and fills the scene;
// each benchmark then loops over draw, present and glFinish, and hands its samples over for
// sorting. With no boxes the render system is left out, so the empty frame is plain GL calls on
// the same kind of window.
struct Rig {
  std::unique_ptr<eng::Runtime> rt;
  eng::SdlPlatform* platform = nullptr;
  Rig(int boxes) {
    eng::SdlPlatformOptions o;
    // With vsync on, present could wait for the display and the samples would show its refresh
    // rate.
    o.vsync = false;
    auto made = furrow::test::makeWindowRuntime(o);
    if (!made.rt) throw std::runtime_error("no GL window: " + made.error);
    rt = std::move(made.rt);
    platform = made.platform;
    eng::registerRenderTypes(rt->types());
    rt->addSystem(std::make_unique<eng::RenderSettings>());
    if (boxes > 0) rt->addSystem(std::make_unique<eng::RenderSystem>());
    auto& cam = rt->createObject("Cam");
    cam.setLocalPosition({0, 25, -30});
    cam.setLocalEulerAngles({35, 0, 0});
    cam.addComponent<eng::Camera>();
    auto& sun = rt->createObject("Sun");
    sun.setLocalEulerAngles({50, 30, 0});
    sun.addComponent<eng::Light>().kind = eng::FrameLight::Type::Directional;
    for (int i = 0; i < boxes; ++i) {
      auto& b = rt->createObject("Box" + std::to_string(i));
      // Rows of 50 along x, 1.5 apart: x runs from -37 to 36.5, and 2,000 boxes make 40 rows with
      // z from 0 to 58.5.
      b.setLocalPosition({(i % 50) * 1.5f - 37, 0.5f, (i / 50) * 1.5f});
      b.setLocalEulerAngles({0, float(i * 7 % 90), 0});
      auto& mr = b.addComponent<eng::MeshRenderer>();
      // Five reds, three blues and two textures repeat together every 30 boxes, giving 30
      // different materials.
      mr.material.color = {0.4f + (i % 5) * 0.1f, 0.5f, 0.3f + (i % 3) * 0.2f, 1};
      mr.material.texture = i % 2 ? eng::TextureKind::Soil : eng::TextureKind::Metal;
    }
  }
};

// Sorts the caller's samples in place. For 600 samples the median is element 300 and the 95th
// percentile element 570 (600 * 95 / 100); with no samples no counter is set.
void report(benchmark::State& state, std::vector<double>& ms) {
  std::sort(ms.begin(), ms.end());
  if (ms.empty()) return;
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["p95_ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
}

void BM_EmptyFrame(benchmark::State& state) {
  Rig rig(0);
  if (!rig.platform->ok()) {
    state.SkipWithError("no GL window");
    return;
  }
  std::vector<double> ms;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    glClearColor(0.2f, 0.3f, 0.4f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    rig.platform->present();
    glFinish();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  report(state, ms);
}

void BM_Boxes(benchmark::State& state) {
  Rig rig(static_cast<int>(state.range(0)));
  if (!rig.platform->ok()) {
    state.SkipWithError("no GL window");
    return;
  }
  // Run before timing so that one-off work does not land in the first sample.
  rig.rt->frame(1.0 / 60);  // builds meshes, textures and shaders
  std::vector<double> ms;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    rig.rt->frame(1.0 / 60);
    rig.platform->present();
    glFinish();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  auto* rs = rig.rt->system<eng::RenderSystem>();
  // Read after the loop, so it describes the scene renderer's latest statistics, not a sum over
  // the run.
  state.counters["draw_calls"] = rs->sceneRenderer().stats().drawCalls;
  report(state, ms);
}

}  // namespace

// The fixed count sets the number of samples; otherwise the library would choose it and the
// percentiles would rest on a varying number of frames.
BENCHMARK(BM_EmptyFrame)->Iterations(600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Boxes)->Arg(2000)->Iterations(600)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
