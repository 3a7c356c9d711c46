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
#include <vector>

#include "bench/support/GameBench.h"
#include "engine/core/Log.h"
#include "tools/autopilot/Autoplay.h"

namespace {

benchsupport::GameRig makeRt() {
  benchsupport::GameRig rig("autopilot");
  rig->log().setEcho(false);
  return rig;
}

bool frame(eng::Runtime& rt) {
  benchsupport::step(rt);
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
