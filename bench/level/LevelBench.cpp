// Cost of level play: loading GamePlay for a level (the scene with only that
// level and its environment built), one headless frame of a
// level on foot and while driving, and the success step with its analytics
// row and saved keys.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/Game.h"
#include "bench/support/GameBench.h"
#include "engine/core/PrefStore.h"
#include "engine/platform/HeadlessPlatform.h"
#include "game/level/UIScript.h"
#include "game/progress/General.h"

namespace {

benchsupport::GameRig makeRt(const std::string& tag) { return benchsupport::makeRuntime("level", tag); }

void step(eng::Runtime& rt) { benchsupport::step(rt); }

// Arg: the level index.
void BM_LoadGamePlay(benchmark::State& state) {
  auto rt = makeRt("load");
  General::CurrentLevel = static_cast<int>(state.range(0));
  rt->prefs().setInt("Env", General::CurrentLevel >= 15 ? 1 : 0);
  for (auto _ : state) benchmark::DoNotOptimize(rt->loadSceneNow("GamePlay"));
}
BENCHMARK(BM_LoadGamePlay)->Arg(0)->Arg(4)->Arg(19)->Unit(benchmark::kMillisecond);

// Arg: 0 on foot (before boarding), 1 driving with the trolley arrow turning.
void BM_LevelFrame(benchmark::State& state) {
  auto rt = makeRt("frame" + std::to_string(state.range(0)));
  General::CurrentLevel = 4;
  General::isLookTrolly = state.range(0) == 1;
  rt->loadSceneNow("GamePlay");
  for (int i = 0; i < 60; ++i) step(*rt);
  for (auto _ : state) step(*rt);
  General::isLookTrolly = false;
}
BENCHMARK(BM_LevelFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Arg: the level index, played on foot (level 4 above is a haulage level;
// 1 is a field on the farm, 23 a field in the city).
void BM_LevelFrameIn(benchmark::State& state) {
  auto rt = makeRt("frame-level" + std::to_string(state.range(0)));
  General::CurrentLevel = static_cast<int>(state.range(0));
  rt->prefs().setInt("Env", General::CurrentLevel >= 15 ? 1 : 0);
  rt->loadSceneNow("GamePlay");
  for (int i = 0; i < 60; ++i) step(*rt);
  for (auto _ : state) step(*rt);
}
BENCHMARK(BM_LevelFrameIn)->Arg(1)->Arg(23)->Unit(benchmark::kMicrosecond);

void BM_SuccessStep(benchmark::State& state) {
  auto rt = makeRt("success");
  General::CurrentLevel = 3;
  rt->loadSceneNow("GamePlay");
  step(*rt);
  for (auto _ : state) {
    UIScript::instance->Dia_Success();  // pays, opens the next level, records three events
    rt->setTimeScale(1);
  }
}
BENCHMARK(BM_SuccessStep)->Unit(benchmark::kMicrosecond);

}  // namespace
