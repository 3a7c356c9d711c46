// Cost of the menu screens: one headless frame with each panel open (the main
// menu stores both volumes every frame), and loading the Menu scene.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/Game.h"
#include "bench/support/GameBench.h"
#include "engine/core/Content.h"
#include "engine/platform/HeadlessPlatform.h"
#include "game/progress/EnableRespectivePanel.h"

namespace {

benchsupport::GameRig makeRt(const std::string& tag) { return benchsupport::makeRuntime("frontend", tag); }

void step(eng::Runtime& rt) { benchsupport::step(rt); }

// Arg: the panel the router opens (1 main menu, 2 garage, 3 level selection).
void BM_MenuFrame(benchmark::State& state) {
  auto rt = makeRt("frame" + std::to_string(state.range(0)));
  EnableRespectivePanel::menuPanelNum = 0;
  rt->loadSceneNow("Menu");  // first-run values
  EnableRespectivePanel::menuPanelNum = static_cast<int>(state.range(0));
  rt->loadSceneNow("Menu");
  for (int i = 0; i < 10; ++i) step(*rt);
  for (auto _ : state) step(*rt);
}
BENCHMARK(BM_MenuFrame)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

void BM_LoadMenu(benchmark::State& state) {
  auto rt = makeRt("load");
  for (auto _ : state) {
    EnableRespectivePanel::menuPanelNum = 3;
    benchmark::DoNotOptimize(rt->loadSceneNow("Menu"));
  }
}
BENCHMARK(BM_LoadMenu)->Unit(benchmark::kMillisecond);

}  // namespace
