// Rendered frame time of the real game at 1280 x 720: the main menu and the
// busiest level, each beside an empty frame (clear and swap only) measured
// in the same window of the same run. A frame is what the game's window loop
// does (events, the runtime's frame with its render, the swap) and ends with
// glFinish, so the software rasteriser's work is inside the time.
//
//   xvfb-run -a -s "-screen 0 1280x720x24" taskset -c 0,1 build/bench/render_game/bench_render_game
//   SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=2 taskset -c 0,1 bench_render_game --level 13
//
// Options: --frames N (600), --warmup N (120), --level L (the busiest: see
// --survey), --only menu|level, --night (the level under the night sky),
// --passes (also the time of each pass, with a glFinish after each: slower,
// for profiling), --survey (what each level shows: instances, lights,
// particles, draw calls; no timing), --screenshot-dir DIR (a PNG of each case
// after its frames), --content DIR (another content folder, e.g. a snapshot
// to compare two builds on), --no-shadows (the sun's shadow map off),
// --command LINE (a console line run once the level is loaded, e.g. to hide
// a part of it; repeatable), --all (every level by day, by day without the
// shadow map and by night, from the driving seat: one row each with draw
// calls, triangles, lights and the shadow pass; --frames defaults to 120
// there; with --level only that level; --batches N adds the N draws of
// the day frame with the most triangles under each row), --render-scale S
// (the graphics setting's share of the window's width and height the scene
// is drawn at, 0.25-1; 1 by default, as the game's), --drive (in --all the
// tractor drives on with the throttle held from boarding on, as in play,
// so the sun's map has a moving tractor in it), --no-shadow-cache (every
// caster drawn into the sun's map each frame, none kept from the map of
// what stands still), --whole-ground (long flat ground drawn whole, not in
// pieces that each take only the lamps and the sun's map reaching them),
// --shadow-split (ground the sun's map reaches reads it only in the part of
// the screen where something can shadow it, and is drawn again around that
// without the lookup).
#include <stdlib.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <SDL.h>
#include <epoxy/gl.h>

#include "app/Game.h"
#include "engine/core/Console.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "tests/support/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrame = 1.0 / 60.0;

struct Figures {
  double median = 0, p95 = 0, mean = 0;
};

Figures figures(std::vector<double> ms) {
  Figures f;
  if (ms.empty()) return f;
  std::sort(ms.begin(), ms.end());
  f.median = ms[ms.size() / 2];
  f.p95 = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
  for (double m : ms) f.mean += m;
  f.mean /= static_cast<double>(ms.size());
  return f;
}

double since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// Processor time of the whole process (the rasteriser's threads too), ms:
// less disturbed than the wall clock by other work on the same cores.
double cpuNow() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

struct Args {
  int frames = 600, warmup = 120, level = 23;
  float renderScale = 1;
  std::string only;
  bool passes = false, survey = false, night = false, all = false, shadows = true, levelGiven = false;
  bool drive = false, shadowCache = true, groundPieces = true, shadowSplit = false;
  int batches = 0;  // --batches N: the N batches with the most triangles, after each --all row
  std::string shots;
  std::string content = FURROW_BENCH_CONTENT_DIR;
  std::vector<std::string> commands;  // console lines run once the level is loaded
};

std::string run(eng::Runtime& rt, const std::string& cmd) {
  std::string out = rt.console().run(cmd);
  if (out.find("error") != std::string::npos || out.find("no ") == 0)
    std::fprintf(stderr, "  %s -> %s", cmd.c_str(), out.c_str());
  return out;
}

void gameFrame(eng::Runtime& rt) {
  rt.platform().pollEvents(rt);
  rt.frame(kFrame);
  rt.platform().present();
  glFinish();
}

// Clear and swap only, in the game's window.
std::vector<double> emptyFrames(eng::Runtime& rt, int n) {
  std::vector<double> ms;
  ms.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n + 30; ++i) {
    auto t0 = Clock::now();
    glViewport(0, 0, 1280, 720);
    glClearColor(0.2f, 0.3f, 0.4f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    rt.platform().present();
    glFinish();
    if (i >= 30) ms.push_back(since(t0));
  }
  return ms;
}

void loadLevel(eng::Runtime& rt, int level) {
  run(rt, "static set General.CurrentLevel " + std::to_string(level));
  run(rt, std::string("prefs set Env int ") + (level >= 15 ? "1" : "0"));
  std::string err = rt.loadSceneNow("GamePlay");
  if (!err.empty()) std::fprintf(stderr, "GamePlay: %s\n", err.c_str());
}

// Boards the selected tractor and closes the objective: the chase camera's view.
void board(eng::Runtime& rt) {
  for (int i = 0; i < 2; ++i) gameFrame(rt);
  run(rt, "call @TractorEntry TractorEntry EnterVehicle");
  for (int i = 0; i < 95; ++i) gameFrame(rt);
  run(rt, "call Controller UIScript BtnOk");
  for (int i = 0; i < 5; ++i) gameFrame(rt);
}

// One level's row: day with and without the shadow map, then night.
void measureAll(eng::Runtime& rt, eng::RenderSystem& render, const Args& a) {
  std::printf("%-5s | %-27s | %-32s | %-21s | %-45s | %s\n", "level", "day ms (med/p95) draws tris",
              "shadow map: casters kept draws tris", "no shadows ms (cost)",
              "night ms (med/p95) draws tris lights  night/day", "processor ms: day, no shadows, night, night/day");
  std::vector<double> worst;
  for (int level = a.levelGiven ? a.level : 0; level < (a.levelGiven ? a.level + 1 : 25); ++level) {
    struct Case {
      Figures f, work;
      eng::SceneRenderer::Stats st;
      std::vector<eng::SceneRenderer::BatchStat> batches;
    } c[3];
    for (int k = 0; k < 3; ++k) {
      run(rt, std::string("static set General.dayNightSkyBoxIndex ") + (k == 2 ? "1" : "0"));
      // The player's setting: the renderer takes it from there every frame.
      eng::RenderSettings::of(rt).setShadows(k == 0 && a.shadows);
      loadLevel(rt, level);
      board(rt);
      if (a.drive) run(rt, "key up down");
      for (int i = 0; i < a.warmup; ++i) gameFrame(rt);
      std::vector<double> ms, work;
      for (int i = 0; i < a.frames; ++i) {
        auto t0 = Clock::now();
        const double w0 = cpuNow();
        gameFrame(rt);
        ms.push_back(since(t0));
        work.push_back(cpuNow() - w0);
      }
      c[k].f = figures(ms);
      c[k].work = figures(work);
      c[k].st = render.sceneRenderer().stats();
      c[k].batches = render.sceneRenderer().batches();
      if (a.drive) run(rt, "key up up");
      if (!a.shots.empty() && k != 1) {
        render.requestScreenshot(a.shots + "/level" + std::to_string(level) + (k == 2 ? "-night" : "-day") + ".png");
        gameFrame(rt);
      }
    }
    eng::RenderSettings::of(rt).setShadows(a.shadows);
    std::printf(
        "%5d | %6.2f / %6.2f %4d %7ld | %10d %4d %5d %8ld | %6.2f (%+5.2f) | %6.2f / %6.2f %4d %7ld %3d  %5.2f | %6.1f "
        "%6.1f "
        "%6.1f  "
        "%5.2f\n",
        level, c[0].f.median, c[0].f.p95, c[0].st.drawCalls, c[0].st.triangles, c[0].st.shadowCasters, c[0].st.shadowCached,
        c[0].st.shadowDraws, c[0].st.shadowTriangles, c[1].f.median, c[0].f.median - c[1].f.median, c[2].f.median,
        c[2].f.p95, c[2].st.drawCalls, c[2].st.triangles, c[2].st.lights, c[2].f.median / c[0].f.median, c[0].work.median,
        c[1].work.median, c[2].work.median, c[0].work.median > 0 ? c[2].work.median / c[0].work.median : 0.0);
    if (a.batches > 0) {
      // Where the day frame's triangles go.
      auto& b = c[0].batches;
      std::sort(b.begin(), b.end(), [](auto& x, auto& y) { return x.triangles > y.triangles; });
      for (size_t n = 0; n < b.size() && n < static_cast<size_t>(a.batches); ++n)
        std::printf("      |   %-40s %5d instances %7ld triangles\n", eng::SceneRenderer::describe(b[n]).c_str(),
                    b[n].instances, b[n].triangles);
    }
    std::fflush(stdout);
    worst.push_back(std::max(c[0].f.median, c[2].f.median));
  }
  std::printf("slowest level median %.2f ms (%.1f fps)\n", *std::max_element(worst.begin(), worst.end()),
              1000.0 / *std::max_element(worst.begin(), worst.end()));
}

void describe(eng::RenderSystem& r, const char* what) {
  const auto& f = r.lastFrame();
  const auto& s = r.sceneRenderer().stats();
  std::printf("%-10s instances %5zu  lights %2zu  particles %4zu  draw calls %3d (+ui %d)  triangles %7ld\n", what,
              f.instances.size(), f.lights.size(), f.particles.size(), s.drawCalls, r.uiRenderer().lastDrawCalls(),
              s.triangles);
}

void measure(eng::Runtime& rt, eng::RenderSystem& render, const std::string& name, const Args& a) {
  for (int i = 0; i < a.warmup; ++i) gameFrame(rt);
  std::vector<double> empty = emptyFrames(rt, a.frames);
  std::vector<double> ms, cpu, gather, scene, ui;
  ms.reserve(static_cast<size_t>(a.frames));
  cpu.reserve(static_cast<size_t>(a.frames));
  for (int i = 0; i < a.frames; ++i) {
    auto t0 = Clock::now();
    double c0 = cpuNow();
    gameFrame(rt);
    ms.push_back(since(t0));
    cpu.push_back(cpuNow() - c0);
  }
  Figures e = figures(empty), f = figures(ms);
  describe(render, name.c_str());
  std::printf(
      "%-10s frame median %7.2f ms  p95 %7.2f ms  (%6.1f fps) | empty median %5.2f ms  p95 %5.2f ms | ratio %5.1f"
      " | processor time median %.2f ms\n",
      name.c_str(), f.median, f.p95, 1000.0 / f.median, e.median, e.p95, f.median / e.median, figures(cpu).median);
  if (a.passes) {
    render.setFinishEachPass(true);
    std::vector<double> swap;
    for (int i = 0; i < a.frames / 2; ++i) {
      rt.platform().pollEvents(rt);
      auto t0 = Clock::now();
      rt.frame(kFrame);
      double total = since(t0);
      auto t1 = Clock::now();
      rt.platform().present();
      glFinish();
      swap.push_back(since(t1));
      const auto& p = render.passTimes();
      gather.push_back(p.gather);
      scene.push_back(p.scene);
      ui.push_back(p.ui);
      ms.push_back(total - p.gather - p.scene - p.ui);
    }
    render.setFinishEachPass(false);
    std::vector<double> update(ms.end() - static_cast<long>(gather.size()), ms.end());
    std::printf("%-10s passes (median, each finished): update %.2f  gather %.2f  scene %.2f  ui %.2f  swap %.2f ms\n",
                name.c_str(), figures(update).median, figures(gather).median, figures(scene).median, figures(ui).median,
                figures(swap).median);
  }
  if (!a.shots.empty()) {
    std::string path = a.shots + "/" + name + ".png";
    render.requestScreenshot(path);
    gameFrame(rt);
    std::printf("%-10s screenshot %s\n", name.c_str(), render.lastScreenshot().c_str());
  }
  std::fflush(stdout);
}

bool parse(int argc, char** argv, Args& a) {
  for (int i = 1; i < argc; ++i) {
    std::string s = argv[i];
    auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : ""; };
    if (s == "--frames") a.frames = std::max(10, std::atoi(next()));
    else if (s == "--warmup") a.warmup = std::max(0, std::atoi(next()));
    else if (s == "--level") a.level = std::clamp(std::atoi(next()), 0, 24), a.levelGiven = true;
    else if (s == "--only") a.only = next();
    else if (s == "--passes") a.passes = true;
    else if (s == "--batches") a.batches = std::max(1, std::atoi(next()));
    else if (s == "--survey") a.survey = true;
    else if (s == "--night") a.night = true;
    else if (s == "--all") a.all = true;
    else if (s == "--no-shadows") a.shadows = false;
    else if (s == "--drive") a.drive = true;
    else if (s == "--no-shadow-cache") a.shadowCache = false;
    else if (s == "--whole-ground") a.groundPieces = false;
    else if (s == "--shadow-split") a.shadowSplit = true;
    else if (s == "--command") a.commands.push_back(next());
    else if (s == "--screenshot-dir") a.shots = next();
    else if (s == "--content") a.content = next();
    else if (s == "--render-scale") a.renderScale = static_cast<float>(std::atof(next()));
    else {
      std::fprintf(stderr, "bench_render_game: unknown option %s\n", s.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Args a;
  if (!parse(argc, argv, a)) return 2;
  if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);

  const furrow::test::TempDir data("bench-render-game", furrow::test::TempDir::Medium::Disk);
  app::Options o;
  o.contentDir = a.content;
  o.dataDir = data.path();
  std::string error;
  auto rt = app::makeRuntime(o, error);
  if (!rt) {
    std::fprintf(stderr, "bench_render_game: %s\n", error.c_str());
    return 1;
  }
  SDL_GL_SetSwapInterval(0);  // time the frame, not the display
  auto* render = rt->system<eng::RenderSystem>();
  auto* win = dynamic_cast<eng::SdlPlatform*>(&rt->platform());
  if (!render || !win || !render->init()) {
    std::fprintf(stderr, "bench_render_game: no renderer (%s)\n", render ? render->error().c_str() : "none");
    return 1;
  }
  int w = 0, h = 0;
  win->drawableSize(w, h);
  GLint bits[4] = {};
  const GLenum what[4] = {GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE,
                          GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE};
  const GLenum where[4] = {GL_BACK_LEFT, GL_DEPTH, GL_STENCIL, GL_BACK_LEFT};
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  for (int i = 0; i < 4; ++i) glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, where[i], what[i], &bits[i]);
  while (glGetError() != GL_NO_ERROR) {
  }
  std::printf("bench_render_game: window framebuffer red %d alpha %d depth %d stencil %d bits\n", bits[3], bits[0], bits[1],
              bits[2]);
  std::printf("bench_render_game: %dx%d, %s, %s, LP_NUM_THREADS=%s, %d frames\n", w, h,
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)), SDL_GetCurrentVideoDriver(),
              std::getenv("LP_NUM_THREADS") ? std::getenv("LP_NUM_THREADS") : "(all cores)", a.frames);

  eng::RenderSettings::of(*rt).setShadows(a.shadows);
  render->sceneRenderer().setShadowCache(a.shadowCache);
  render->sceneRenderer().setGroundPieces(a.groundPieces);
  render->sceneRenderer().setShadowSplit(a.shadowSplit);
  eng::RenderSettings::of(*rt).setRenderScale(a.renderScale);
  if (a.renderScale != 1) std::printf("bench_render_game: render scale %.2f\n", eng::RenderSettings::of(*rt).renderScale());
  if (a.all) {
    if (a.frames == 600) a.frames = 120;
    if (a.warmup == 120) a.warmup = 30;
    measureAll(*rt, *render, a);
  } else if (a.survey) {
    for (int level = 0; level < 25; ++level) {
      loadLevel(*rt, level);
      for (int i = 0; i < 30; ++i) gameFrame(*rt);
      char name[16];
      std::snprintf(name, sizeof name, "level %d", level);
      describe(*render, name);
    }
  } else {
    if (a.only.empty() || a.only == "menu") {
      std::string err = rt->loadSceneNow("Menu");
      if (!err.empty()) std::fprintf(stderr, "Menu: %s\n", err.c_str());
      measure(*rt, *render, "Menu", a);
    }
    if (a.only.empty() || a.only == "level") {
      if (a.night) run(*rt, "static set General.dayNightSkyBoxIndex 1");
      loadLevel(*rt, a.level);
      for (const std::string& c : a.commands) std::printf("%s: %s", c.c_str(), run(*rt, c).c_str());
      measure(*rt, *render, "Level" + std::to_string(a.level) + (a.night ? "night" : ""), a);
    }
  }
  rt.reset();
  return 0;
}
