// How fast a level gets on screen, in one run with the ratio beside each
// figure. Every case runs in a fresh child process (this program run again
// with --child CASE), several times, and the median is kept:
//
//   start/menu       start (main) to the Menu scene's first headless frame, ms,
//                    with a data folder that earlier runs have used
//   start/level23    start to level 23's first headless frame, ms
//                    (goal: level23 / menu <= 1.5)
//   frame/onfoot     one headless frame of level 4 before boarding, us
//   frame/driving    the same with the trolley arrow turning, us
//                    (goal: at least 2 x faster than before)
//   load/scene20k    loading a 20,000-object scene file, ms (unloading not counted)
//   load/parse20k    parsing the same text into a RapidJSON document (validating
//                    its UTF-8, as the loader did in every earlier round) and
//                    nothing else, ms
//                    (goal: scene20k / parse20k <= 1.2, and faster than before)
//   load/parse20k-loader  the loader's own parse of the same text and nothing
//                    else (parseContentOnly: all-ASCII text is not validated,
//                    text without escapes is parsed in place), ms
//   load/parse20k-sax  RapidJSON's reader over the same text, validating, with a
//                    handler that keeps nothing (no document), ms
//   load/parse20k-nlohmann  the same with nlohmann-json (the parser before), ms
//   window/menu      start to the Menu scene's first frame presented in a
//                    window (needs DISPLAY), ms; "cold" with an empty data
//                    folder, "warm" when an earlier run left its caches there
//                    (goal: warm <= 150 ms); "cpu": the processor time of
//                    all its threads by then, less disturbed by a busy machine
//                    (the process's own start before main included); "exec":
//                    from the fork of the child (its start, the loading and
//                    linking of its libraries included) to the figure's arrival
//   memory/menu      peak resident memory of `furrow --headless --scene Menu --seconds 2`, MiB
//   memory/autoplay23  the same of `furrow --headless --autoplay 23`, MiB
//                    (goal: autoplay23 / menu <= 1.5)
//
// Run it on two cores:
//   xvfb-run -a -s "-screen 0 1280x720x24" taskset -c 0,1 build/bench/loading/bench_loading
// With --baseline DIR (another build folder of the same program, e.g. of an
// older commit) the same cases run there too, in turns with this build's, and
// the table shows both with after / before. --runs N (default 5), --only
// AREA (start, frame, load, window, memory).
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include "app/Game.h"
#include "engine/core/Content.h"
#include "engine/core/PrefStore.h"
#include "bench/support/CropScene.h"
#include "game/progress/EnableRespectivePanel.h"
#include "game/progress/General.h"
#include "tests/support/EngineRuntime.h"
#include "tests/support/GameRuntime.h"
#include "tests/support/TempDir.h"

#ifdef FURROW_BENCH_WINDOW
#include <epoxy/gl.h>
#endif

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kFrame = 1.0 / 60.0;
Clock::time_point gStart;

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// A data or content folder on disk (as a player's is), removed when done.
using Folder = furrow::test::TempDir;
Folder folder(const std::string& tag) { return Folder("bench-loading-" + tag, Folder::Medium::Disk); }

// The game's runtime; headless as the tests make it, or in a window as
// build/furrow makes it.
std::unique_ptr<eng::Runtime> runtime(bool headless, const std::string& dataDir) {
  if (headless) return furrow::test::makeGameRuntime(dataDir, FURROW_BENCH_CONTENT_DIR);
  app::Options o;
  o.dataDir = dataDir;
  o.contentDir = FURROW_BENCH_CONTENT_DIR;
  std::string error;
  auto rt = app::makeRuntime(o, error);
  if (!rt) {
    std::fprintf(stderr, "bench_loading: no runtime: %s\n", error.c_str());
    std::exit(3);
  }
  return rt;
}

using furrow::test::headlessFrame;

void mustLoad(eng::Runtime& rt, const std::string& scene) {
  std::string err = rt.loadSceneNow(scene);
  if (!err.empty()) {
    std::fprintf(stderr, "bench_loading: %s: %s\n", scene.c_str(), err.c_str());
    std::exit(3);
  }
}

void setLevel(eng::Runtime& rt, int level) {
  General::CurrentLevel = level;
  rt.prefs().setInt("Env", level >= 15 ? 1 : 0);
}

// ---- the child cases: each prints "NAME VALUE" lines

void childStart(const std::string& what, const std::string& data) {
  auto rt = runtime(true, data);
  if (what == "menu") {
    EnableRespectivePanel::menuPanelNum = 1;
    mustLoad(*rt, "Menu");
  } else {
    setLevel(*rt, 23);
    mustLoad(*rt, "GamePlay");
  }
  headlessFrame(*rt);
  std::printf("start/%s %.3f\n", what.c_str(), msSince(gStart));
  std::fflush(stdout);
  rt.reset();
}

double medianOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void childFrame() {
  const Folder data = folder("frame");
  auto rt = runtime(true, data.path());
  for (int driving = 0; driving < 2; ++driving) {
    setLevel(*rt, 4);
    General::isLookTrolly = driving == 1;
    mustLoad(*rt, "GamePlay");
    for (int i = 0; i < 60; ++i) headlessFrame(*rt);
    std::vector<double> us;
    for (int i = 0; i < 3000; ++i) {
      auto t0 = Clock::now();
      headlessFrame(*rt);
      us.push_back(msSince(t0) * 1000);
    }
    std::printf("frame/%s %.3f\n", driving ? "driving" : "onfoot", medianOf(us));
  }
  General::isLookTrolly = false;
  rt.reset();
}

// The crop scene bench_core loads.
void childLoad() {
  const Folder dir = folder("scene");
  const std::string text = benchsupport::cropScene();
  benchsupport::writeCropScenes(dir.path(), text);
  auto rt = furrow::test::makeEngineRuntime(dir.path());
  benchsupport::registerCrop(rt->types());
  std::vector<double> load, parse, parseLoader, parseSax, parseNlohmann;
  for (int i = 0; i < 7; ++i) {
    auto t0 = Clock::now();
    std::string err = rt->loadSceneNow("Big");
    load.push_back(msSince(t0));
    if (!err.empty()) {
      std::fprintf(stderr, "bench_loading: Big: %s\n", err.c_str());
      std::exit(3);
    }
    rt->loadSceneNow("Empty");
    t0 = Clock::now();
    {
      rapidjson::Document d;
      d.Parse<rapidjson::kParseValidateEncodingFlag>(text.data(), text.size());
      if (d.HasParseError()) std::exit(3);
    }
    parse.push_back(msSince(t0));
    std::string own = text;  // the loader parses a text of its own (in place)
    t0 = Clock::now();
    eng::parseContentOnly(std::move(own), "Big.json");
    parseLoader.push_back(msSince(t0));
    t0 = Clock::now();
    {
      rapidjson::MemoryStream ms(text.data(), text.size());
      rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> in(ms);
      rapidjson::BaseReaderHandler<> h;
      rapidjson::Reader reader;
      if (reader.Parse<rapidjson::kParseValidateEncodingFlag>(in, h).IsError()) std::exit(3);
    }
    parseSax.push_back(msSince(t0));
  }
  // Apart, after the others: the millions of small blocks an nlohmann
  // document frees are left in the allocator's bins, and the next large
  // allocation (the next load's file text) would spend milliseconds
  // sorting them.
  for (int i = 0; i < 7; ++i) {
    auto t0 = Clock::now();
    { auto j = nlohmann::json::parse(text); }
    parseNlohmann.push_back(msSince(t0));
  }
  std::printf(
      "load/scene20k %.3f\nload/parse20k %.3f\nload/parse20k-loader %.3f\nload/parse20k-sax %.3f\n"
      "load/parse20k-nlohmann %.3f\n",
      medianOf(load), medianOf(parse), medianOf(parseLoader), medianOf(parseSax), medianOf(parseNlohmann));
}

void childWindow(const std::string& dataDir) {
#ifdef FURROW_BENCH_WINDOW
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  auto rt = runtime(false, dataDir);
  EnableRespectivePanel::menuPanelNum = 1;
  mustLoad(*rt, "Menu");
  rt->platform().pollEvents(*rt);
  rt->frame(kFrame);
  rt->platform().present();
  glFinish();
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);  // every thread's, the rasteriser's included
  double cpu = (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-3;
  std::printf("window %.3f\nwindowcpu %.3f\n", msSince(gStart), cpu);
  std::fflush(stdout);
  std::_Exit(0);  // the figure is taken; closing the window is not part of it
#else
  (void)dataDir;
  std::printf("window 0\n");
#endif
}

int child(const std::string& which, const std::string& arg) {
  if (which == "start") {
    auto sep = arg.find(':');
    if (sep != std::string::npos) {
      childStart(arg.substr(0, sep), arg.substr(sep + 1));
    } else {
      const Folder data = folder("start");
      childStart(arg, data.path());
    }
  } else if (which == "frame") childFrame();
  else if (which == "load") childLoad();
  else if (which == "window") childWindow(arg);
  else return 2;
  std::fflush(stdout);
  return 0;
}

// ---- the parent: runs children and gathers their figures

struct Result {
  std::map<std::string, double> values;
  double maxRssMiB = 0;
  bool ok = false;
};

Result runProcess(const std::vector<std::string>& argv) {
  Result r;
  int fd[2];
  if (pipe(fd) != 0) return r;
  const Clock::time_point forked = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fd[1], 1);
    close(fd[0]);
    close(fd[1]);
    int devnull = ::open("/dev/null", O_WRONLY);
    if (devnull >= 0) dup2(devnull, 2);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(fd[1]);
  std::string out;
  char buf[4096];
  double windowLine = 0;  // when the window case's figure arrived, ms from the fork
  for (ssize_t n; (n = read(fd[0], buf, sizeof buf)) > 0;) {
    out.append(buf, static_cast<size_t>(n));
    if (windowLine == 0 && out.find("window ") != std::string::npos) windowLine = msSince(forked);
  }
  close(fd[0]);
  int status = 0;
  rusage ru{};
  wait4(pid, &status, 0, &ru);
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  r.maxRssMiB = static_cast<double>(ru.ru_maxrss) / 1024.0;
  std::istringstream in(out);
  for (std::string name; in >> name;) {
    double v = 0;
    if (in >> v) r.values[name] = v;
  }
  if (windowLine > 0) r.values["windowexec"] = windowLine;
  return r;
}

struct Build {
  std::string label, bench, furrow;
  std::map<std::string, std::vector<double>> samples;
};

void add(Build& b, const std::string& name, double v) { b.samples[name].push_back(v); }

// The data folder a build's returning player keeps from run to run, one
// for each area that wants one; made empty on first use.
const std::string& keptFolder(const Build& b, const std::string& area) {
  static std::map<std::string, std::unique_ptr<Folder>> kept;
  auto& f = kept[area + "-" + b.label];
  if (!f) f = std::make_unique<Folder>("bench-loading-" + area + "-" + b.label, Folder::Medium::Disk);
  return f->path();
}

void runCases(Build& b, const std::string& area, int run) {
  auto self = [&](std::vector<std::string> a) {
    a.insert(a.begin(), b.bench);
    return runProcess(a);
  };
  if (area == "start") {
    // A returning player's start: the data folder keeps what earlier runs
    // cached there (the first run fills it and is not counted).
    const std::string& data = keptFolder(b, area);
    if (run == 0) self({"--child", "start", "level23:" + data});
    for (const char* w : {"menu", "level23"}) {
      Result r = self({"--child", "start", std::string(w) + ":" + data});
      for (auto& [k, v] : r.values) add(b, k, v);
    }
  } else if (area == "frame") {
    for (auto& [k, v] : self({"--child", "frame"}).values) add(b, k, v);
  } else if (area == "load") {
    for (auto& [k, v] : self({"--child", "load"}).values) add(b, k, v);
  } else if (area == "window") {
    if (!std::getenv("DISPLAY")) return;
    const std::string& data = keptFolder(b, area);
    if (run == 0) {
      Result cold = self({"--child", "window", data});
      if (cold.values.count("window")) add(b, "window/menu cold", cold.values["window"]);
      if (cold.values.count("windowcpu")) add(b, "window/menu cold cpu", cold.values["windowcpu"]);
      if (cold.values.count("windowexec")) add(b, "window/menu cold exec", cold.values["windowexec"]);
    }
    Result warm = self({"--child", "window", data});
    if (warm.values.count("window")) add(b, "window/menu warm", warm.values["window"]);
    if (warm.values.count("windowcpu")) add(b, "window/menu warm cpu", warm.values["windowcpu"]);
    if (warm.values.count("windowexec")) add(b, "window/menu warm exec", warm.values["windowexec"]);
  } else if (area == "memory") {
    // Each with a data folder of its own, empty at the start.
    Result menu, level;
    {
      const Folder data = folder("mem");
      menu = runProcess({b.furrow, "--headless", "--data-dir", data.path(), "--scene", "Menu", "--seconds", "2"});
    }
    {
      const Folder data = folder("mem");
      level = runProcess({b.furrow, "--headless", "--data-dir", data.path(), "--autoplay", "23"});
    }
    add(b, "memory/menu", menu.maxRssMiB);
    add(b, "memory/autoplay23", level.maxRssMiB);
  }
}

double median(const Build& b, const std::string& k) {
  auto it = b.samples.find(k);
  return it == b.samples.end() ? 0 : medianOf(it->second);
}

}  // namespace

int main(int argc, char** argv) {
  gStart = Clock::now();
  if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) return child(argv[2], argc >= 4 ? argv[3] : "");

  int runs = 5;
  std::string baseline, only;
  for (int i = 1; i < argc; ++i) {
    std::string s = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (s == "--runs") runs = std::max(1, std::atoi(next().c_str()));
    else if (s == "--baseline") baseline = next();
    else if (s == "--only") only = next();
    else {
      std::fprintf(stderr,
                   "usage: bench_loading [--runs N] [--baseline BUILD_DIR] [--only start|frame|load|window|memory]\n");
      return 2;
    }
  }
  std::vector<Build> builds;
  std::string self = fs::read_symlink("/proc/self/exe").string();
  builds.push_back({"after", self, FURROW_BENCH_GAME, {}});
  if (!baseline.empty()) {
    Build b{"before",
            (fs::path(baseline) / "bench/loading/bench_loading").string(),
            (fs::path(baseline) / "furrow").string(),
            {}};
    if (!fs::exists(b.bench) || !fs::exists(b.furrow)) {
      std::fprintf(stderr, "bench_loading: %s has no bench/loading/bench_loading or furrow\n", baseline.c_str());
      return 2;
    }
    builds.insert(builds.begin(), b);
  }
  std::vector<std::string> areas = {"start", "frame", "load", "window", "memory"};
  if (!only.empty()) areas = {only};
  for (int run = 0; run < runs; ++run)
    for (auto& area : areas)
      for (auto& b : builds) runCases(b, area, run);

  const Build& now = builds.back();
  const Build* before = builds.size() > 1 ? &builds.front() : nullptr;
  std::printf("bench_loading: medians of %d runs%s\n", runs,
              before ? "; before = --baseline build, after = this build" : "");
  std::printf("%-22s %12s %12s %9s\n", "figure", before ? "before" : "", "after", before ? "after/bef" : "");
  std::vector<std::string> names;
  for (auto& [k, v] : now.samples) names.push_back(k);
  for (auto& n : names) {
    double a = median(now, n);
    if (before) {
      double b = median(*before, n);
      std::printf("%-22s %12.3f %12.3f %9.2f\n", n.c_str(), b, a, b > 0 ? a / b : 0);
    } else {
      std::printf("%-22s %12s %12.3f\n", n.c_str(), "", a);
    }
  }
  // The ratios the goals are set on, each within one build of this run.
  struct Ratio {
    const char* what;
    const char* num;
    const char* den;
    double goal;
  } ratios[] = {
      {"start: level23 / menu", "start/level23", "start/menu", 1.5},
      {"memory: autoplay23 / menu", "memory/autoplay23", "memory/menu", 1.5},
      {"load: scene20k / parse20k", "load/scene20k", "load/parse20k", 1.2},
      {"load: scene20k / loader parse", "load/scene20k", "load/parse20k-loader", 0},
      {"load: scene20k / SAX parse", "load/scene20k", "load/parse20k-sax", 0},
      {"load: scene20k / nlohmann", "load/scene20k", "load/parse20k-nlohmann", 0},
      {"window: warm / 150 ms", "window/menu warm", "", 1.0},
      {"window: warm exec / 150 ms", "window/menu warm exec", "", 1.0},
  };
  std::printf("\n%-30s %10s %10s %8s\n", "ratio", before ? "before" : "", "after", "goal");
  // A ratio without a denominator figure is set on a fixed time (150 ms).
  auto den = [](const Build& b, const Ratio& r) { return *r.den ? median(b, r.den) : 150.0; };
  for (auto& r : ratios) {
    double dn = den(now, r);
    if (dn <= 0 || median(now, r.num) <= 0) continue;
    double an = median(now, r.num) / dn;
    std::string goal = r.goal > 0 ? std::to_string(r.goal).substr(0, 4) : "-";
    if (before && den(*before, r) > 0 && median(*before, r.num) > 0)
      std::printf("%-30s %10.2f %10.2f %8s\n", r.what, median(*before, r.num) / den(*before, r), an, goal.c_str());
    else std::printf("%-30s %10s %10.2f %8s\n", r.what, "", an, goal.c_str());
  }
  if (before)
    for (const char* f : {"frame/onfoot", "frame/driving"})
      if (median(now, f) > 0)
        std::printf("%-30s %10s %10.2f %8s\n", (std::string(f) + ": before / after").c_str(), "",
                    median(*before, f) / median(now, f), ">= 2");
  return 0;
}
