// The autopilot's plays, headless: how many seconds of game time one real
// second plays during a run of every level (the goal is at least 20), and,
// to balance the levels, the game time each level takes to win with each of
// the four tractors (median, fastest, slowest).
//
//   build/bench/autopilot/bench_autopilot --benchmark_filter=All
//   build/bench/autopilot/bench_autopilot --benchmark_filter=Level/3
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "app/Game.h"
#include "engine/core/Log.h"
#include "engine/platform/HeadlessPlatform.h"
#include "tools/autopilot/Autoplay.h"

namespace {

std::unique_ptr<eng::Runtime> makeRt() {
  app::Options o;
  o.headless = true;
  o.dataDir = (std::filesystem::temp_directory_path() / "furrow-bench-autopilot").string();
  std::filesystem::remove_all(o.dataDir);
  o.contentDir = FURROW_BENCH_CONTENT_DIR;
  std::string error;
  auto rt = app::makeRuntime(o, error);
  if (rt) rt->log().setEcho(false);
  return rt;
}

bool frame(eng::Runtime& rt) {
  static_cast<eng::HeadlessPlatform&>(rt.platform()).advance(1.0 / 60);
  rt.platform().pollEvents(rt);
  rt.frame(1.0 / 60);
  return true;
}

// Every level with tractor 0, as `--autoplay all` plays them.
void BM_AutoplayAll(benchmark::State& state) {
  auto rt = makeRt();
  double game = 0, real = 0;
  int won = 0;
  for (auto _ : state) {
    for (int level = 0; level < 25; ++level) {
      autopilot::LevelResult r = autopilot::playLevel(*rt, level, {}, frame);
      if (!r.won) std::fprintf(stderr, "%s\n", autopilot::resultLine(r).c_str());
      game += r.gameSeconds;
      real += r.realSeconds;
      won += r.won;
    }
  }
  state.counters["game_s_per_real_s"] = real > 0 ? game / real : 0;
  state.counters["game_s"] = game;
  state.counters["won"] = won;
}
BENCHMARK(BM_AutoplayAll)->Iterations(1)->Unit(benchmark::kSecond);

// Arg: the level. Plays it with each tractor; game seconds to win.
void BM_Level(benchmark::State& state) {
  auto rt = makeRt();
  const int level = static_cast<int>(state.range(0));
  std::vector<double> times;
  int won = 0;
  for (auto _ : state) {
    times.clear();
    won = 0;
    for (int tractor = 0; tractor < 4; ++tractor) {
      autopilot::AutoplayOptions o;
      o.vehicle = tractor;
      autopilot::LevelResult r = autopilot::playLevel(*rt, level, o, frame);
      won += r.won;
      if (r.won) times.push_back(r.gameSeconds);
    }
  }
  std::sort(times.begin(), times.end());
  double median = times.empty()      ? 0
                  : times.size() % 2 ? times[times.size() / 2]
                                     : (times[times.size() / 2 - 1] + times[times.size() / 2]) / 2;
  state.counters["median_win_s"] = median;
  state.counters["fastest_s"] = times.empty() ? 0 : times.front();
  state.counters["slowest_s"] = times.empty() ? 0 : times.back();
  state.counters["won_of_4"] = won;
}
BENCHMARK(BM_Level)->DenseRange(0, 24)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
