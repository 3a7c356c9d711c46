// build/furrow: the game in a window, or headless for tests, scripts and the autopilot.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <iostream>
#include <string>
#include <vector>

#include "app/ContentLocation.h"
#include "app/Game.h"
#include "app/Options.h"
#include "engine/core/Console.h"
#include "engine/core/Content.h"
#include "engine/core/PrefStore.h"
#include "engine/platform/FrameLoop.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/render/RenderSystem.h"
#include "game/progress/General.h"
#include "game/progress/PrefKeys.h"
#include "tools/autopilot/Autoplay.h"

#ifndef FURROW_VERSION
#error "FURROW_VERSION comes from the project version in CMakeLists.txt"
#endif

namespace {

constexpr double kFrame = 1.0 / 60.0;

// One headless frame: 1/60 s of real time.
void headlessFrame(eng::Runtime& rt) {
  if (auto* hp = dynamic_cast<eng::HeadlessPlatform*>(&rt.platform())) hp->advance(kFrame);
  rt.platform().pollEvents(rt);
  rt.frame(kFrame);
}

// One frame in the window: events, the frame with its real duration
// (clamped after a stall), then present.
bool windowFrame(eng::Runtime& rt, double& last) {
  if (!rt.platform().pollEvents(rt)) return false;
  double now = rt.platform().now();
  double dt = now - last;
  last = now;
  if (dt > 0.1) dt = 0.1;
  if (dt < 0) dt = 0;
  rt.frame(dt);
  rt.platform().present();
  return !rt.quitRequested();
}

// One frame of a screenshot run. The hidden window is swapped like a shown
// one: without a swap the driver keeps every frame's buffers (over a
// megabyte a frame in a busy level).
void screenshotFrame(eng::Runtime& rt) {
  rt.platform().pollEvents(rt);
  rt.frame(kFrame);
  rt.platform().present();
}

// Renders a fixed-step run to a PNG after `after` seconds of frames.
int runScreenshot(eng::Runtime& rt, const app::Options& o) {
  auto* render = rt.system<eng::RenderSystem>();
  if (!render) {
    std::fprintf(stderr, "furrow: screenshots need the renderer\n");
    return 1;
  }
  for (auto& c : o.consoleCommands) {
    rt.console().setFrameStep([&rt] { screenshotFrame(rt); });
    std::string out = rt.console().run(c);
    std::fputs(out.c_str(), stdout);
  }
  double start = rt.realTime();
  while (rt.realTime() - start + 1e-9 < o.after) screenshotFrame(rt);
  // The frame that is saved is read back before its swap.
  render->requestScreenshot(o.screenshot);
  screenshotFrame(rt);
  if (render->lastScreenshot().empty()) {
    std::fprintf(stderr, "furrow: could not write %s\n", o.screenshot.c_str());
    return 1;
  }
  std::printf("%s\n", render->lastScreenshot().c_str());
  return 0;
}

int runConsole(eng::Runtime& rt) {
  rt.console().setFrameStep([&rt] { headlessFrame(rt); });
  std::string line;
  while (!rt.console().quitRequested() && std::getline(std::cin, line)) {
    std::cout << rt.console().run(line) << std::flush;
  }
  return 0;
}

// --autoplay (headless, as fast as it goes) and --demo (in the window, at
// the pace of the display): the autopilot plays the levels, one line each.
int runAutoplay(eng::Runtime& rt, const app::Options& o, const std::vector<int>& levels, int tractor) {
  autopilot::AutoplayOptions ao;
  ao.vehicle = tractor;
  std::printf("autoplay: tractor %d\n", tractor);
  const bool window = !o.headless;
  autopilot::FrameFn frame = [window](eng::Runtime& r) {
    if (!window) {
      headlessFrame(r);
      return true;
    }
    if (!r.platform().pollEvents(r)) return false;
    r.frame(kFrame);
    r.platform().present();
    return !r.quitRequested();
  };
  int lost = 0, played = 0;
  double game = 0;
  auto t0 = std::chrono::steady_clock::now();
  do {
    for (int level : levels) {
      autopilot::LevelResult res = autopilot::playLevel(rt, level, ao, frame);
      if (res.trouble == "stopped") return lost ? 1 : 0;
      ++played;
      game += res.gameSeconds;
      lost += !res.won;
      std::printf("%s\n", autopilot::resultLine(res).c_str());
      if (!res.won)
        for (auto& j : res.journal) std::fprintf(stderr, "  %s\n", j.c_str());
      std::fflush(stdout);
      if (window) {
        // The outcome panel stays up for a moment before the next level.
        for (int i = 0; i < 120; ++i)
          if (!frame(rt)) return lost ? 1 : 0;
      }
    }
  } while (o.demo && window);
  double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("autoplay: %d won, %d lost; %.1f s of game time in %.1f s (%.1f times real time)\n", played - lost, lost, game,
              real, real > 0 ? game / real : 0.0);
  return lost ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  app::Options o = app::parseOptions(argc, argv);
  if (!o.error.empty()) {
    std::fprintf(stderr, "furrow: %s\n%s", o.error.c_str(), app::usage().c_str());
    return 2;
  }
  if (o.help) {
    std::printf("%s", app::usage().c_str());
    return 0;
  }
  if (o.version) {
    std::printf("furrow %s\n", FURROW_VERSION);
    return 0;
  }
  if (o.checkContent) o.headless = true;
  // The content folder, before a window opens: a game without its content
  // would start with no scene and nothing to say why.
  app::ContentFound content = app::findContentDir(app::processContentSearch(o.contentDir));
  if (content.dir.empty()) {
    std::fprintf(stderr, "furrow: %s\n", content.error.c_str());
    return 1;
  }
  o.contentDir = content.dir;
  std::vector<int> autoLevels;
  std::string autoTemp;
  int autoTractor = -1;  // --tractor N
  std::optional<int32_t> savedTractor;
  if (!o.autoplay.empty() || o.demo) {
    std::string why;
    if (!autopilot::parseLevels(o.autoplay.empty() ? "all" : o.autoplay, autoLevels, why)) {
      std::fprintf(stderr, "furrow: %s\n%s", why.c_str(), app::usage().c_str());
      return 2;
    }
    if (!o.tractor.empty() && !autopilot::parseTractor(o.tractor, autoTractor, why)) {
      std::fprintf(stderr, "furrow: %s\n%s", why.c_str(), app::usage().c_str());
      return 2;
    }
    if (o.tractor.empty() && o.dataDir.empty()) {
      // The player's saved choice, read without touching the player's store.
      auto path = std::filesystem::path(app::defaultDataDir()) / "prefs.sqlite";
      savedTractor = eng::PrefStore::peekInt(path.string(), furrow::keys::SelectedVehicle);
    }
    if (o.dataDir.empty()) {
      // The autopilot's wins must not unlock levels or pay coins into the
      // player's own saved game: it plays on a data folder of its own.
      std::error_code ec;
      auto base = std::filesystem::temp_directory_path(ec) / "furrow-autoplay-XXXXXX";
      std::string tmpl = base.string();
      if (char* made = mkdtemp(tmpl.data())) autoTemp = o.dataDir = made;
    }
  }
  struct TempDir {
    std::string path;
    ~TempDir() {
      std::error_code ec;
      if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
  } autoTempDir{autoTemp};

  std::string error;
  auto rt = app::makeRuntime(o, error);
  if (!rt) {
    std::fprintf(stderr, "furrow: %s\n", error.c_str());
    return 1;
  }
  if (o.checkContent) {
    std::string err = rt->content().checkAll();
    if (!err.empty()) {
      std::fprintf(stderr, "%s\n", err.c_str());
      return 1;
    }
    std::printf("content ok\n");
    return 0;
  }
  rt->log().setEcho(!o.console && autoLevels.empty());
  if (!autoLevels.empty()) {
    // --tractor N, else the saved choice: the store of --data-dir, or the
    // player's own one when the autopilot plays on a folder of its own.
    if (autoTractor < 0 && !savedTractor && !o.dataDir.empty() && autoTemp.empty())
      savedTractor = rt->prefs().getInt(furrow::keys::SelectedVehicle);
    if (autoTractor < 0)
      autoTractor = savedTractor && *savedTractor >= 0 && *savedTractor < furrow::kTractorCount ? *savedTractor : 0;
    return runAutoplay(*rt, o, autoLevels, autoTractor);
  }

  std::string start = o.scene;
  if (start.empty() && rt->sceneCount() > 0) start = rt->sceneNames()[0];
  if (start.empty()) {
    // Nothing to start: say why rather than run an empty world.
    std::string why = rt->content().checkAll();
    if (why.empty()) why = rt->content().dir() + "/scenes/index.json lists no scenes";
    std::fprintf(stderr, "furrow: no scene to start: %s\n", why.c_str());
    if (!o.console) return 1;
  } else {
    std::string err = rt->loadSceneNow(start);
    if (!err.empty() && !o.console) {
      std::fprintf(stderr, "furrow: %s\n", err.c_str());
      return 1;
    }
  }

  if (!o.screenshot.empty()) return runScreenshot(*rt, o);
  if (o.console) return runConsole(*rt);
  if (o.headless) {
    double seconds = o.seconds >= 0 ? o.seconds : 10.0;
    while (!rt->quitRequested() && rt->realTime() + 1e-9 < seconds) headlessFrame(*rt);
    return 0;
  }
  double last = rt->platform().now();
  eng::runFrameLoop(
      *rt, [&] { return windowFrame(*rt, last); },
      [&] {
        rt->platform().pollEvents(*rt);
        rt->frame(kFrame);
        rt->platform().present();
      });
  return 0;
}
