// Start-up synthesis of the clips, and the mixer's cost per device block.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/audio/ClipSynth.h"
#include "engine/audio/NullBackend.h"

namespace {

using eng::AudioClip;
using eng::ClipSynth;

void BM_SynthAll(benchmark::State& st) {
  for (auto _ : st) benchmark::DoNotOptimize(ClipSynth::all());
}
BENCHMARK(BM_SynthAll)->Unit(benchmark::kMillisecond);

// The clip function is a template argument, so each clip gets a benchmark of its own; Name
// replaces the template spelling in the report.
template <AudioClip (*F)()>
void BM_Synth(benchmark::State& st) {
  for (auto _ : st) benchmark::DoNotOptimize(F());
}
BENCHMARK(BM_Synth<&ClipSynth::music>)->Name("BM_Synth/music")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Synth<&ClipSynth::engine>)->Name("BM_Synth/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Synth<&ClipSynth::work>)->Name("BM_Synth/work")->Unit(benchmark::kMillisecond);

// One 1024-frame stereo block with N looping voices (music, engine, work...).
void BM_RenderBlock(benchmark::State& st) {
  eng::NullBackend b;
  const char* clips[] = {"music", "engine", "work", "tick"};
  // The clips repeat from the fifth voice on: at 16 voices each plays four times, with the second
  // value rising from 1.0 to 2.5.
  for (int i = 0; i < st.range(0); ++i) b.mixer().play(clips[i % 4], {0.5f, 1.0f + 0.1f * i, true});
  std::vector<int16_t> out(2048);
  for (auto _ : st) {
    b.mixer().render(out.data(), 1024, 2);
    benchmark::DoNotOptimize(out.data());
  }
  // Counts frames, not samples: the 2048 values are 1024 frames of two channels, so the rate reads
  // as frames per second.
  st.SetItemsProcessed(st.iterations() * 1024);
}
BENCHMARK(BM_RenderBlock)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
