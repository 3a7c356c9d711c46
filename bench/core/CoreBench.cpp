// The runtime core under load.
//   BM_Frame/10000: one frame of 10,000 objects, each with one every-frame
//     component (goal: under 0.2 ms a frame).
//   BM_LoadScene: loading a 20,000-object scene file, from reading the file
//     to the last object active (goal: under 100 ms, and under 3 times
//     BM_ParseJson/rapidjson, the loader's parser parsing the same text and
//     nothing else; BM_ParseJson/nlohmann is the parser it had before).
//   BM_LoadScene/repeat_blocks: the same objects written as repeat blocks.
//   BM_ReadScene: reading, parsing and checking only (no objects built).
//   BM_BuildScene: building the objects of the scene read once (no reading,
//     no activation); with BM_ReadScene it splits BM_LoadScene into its
//     steps (the rest is activation).
//   BM_ParseJson/loader: the loader's own parse of the same text, nothing else.
//   BM_ParseJson/rapidjson_sax: the same text read by RapidJSON's reader
//     with a handler that keeps nothing (no document made).
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include "engine/core/Content.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeRegistry.h"
#include "bench/support/CropScene.h"
#include "tests/support/EngineRuntime.h"
#include "tests/support/TempDir.h"

namespace {

class Spin : public eng::Component {
 public:
  float angle = 0;   // degrees
  float speed = 90;  // degrees per second
  void update() override { angle += speed * static_cast<float>(rt().deltaTime()); }
};

void registerBenchTypes(eng::TypeRegistry& t) {
  t.add<Spin>("Spin").field("angle", &Spin::angle).field("speed", &Spin::speed);
  benchsupport::registerCrop(t);
}

std::unique_ptr<eng::Runtime> makeRuntime(const std::string& contentDir) {
  auto rt = furrow::test::makeEngineRuntime(contentDir);
  registerBenchTypes(rt->types());
  return rt;
}

void BM_Frame(benchmark::State& state) {
  auto rt = makeRuntime("");
  for (int i = 0; i < state.range(0); ++i) rt->createObject("O" + std::to_string(i)).addComponent<Spin>();
  rt->frame(1.0 / 60);  // first frames
  for (auto _ : state) rt->frame(1.0 / 60);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Frame)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The crop scene written out in full (Big) and as repeat blocks (Repeated).
struct SceneFiles {
  furrow::test::TempDir temp{"bench-core", furrow::test::TempDir::Medium::Disk};
  std::string dir = temp.path();
  std::string text = benchsupport::cropScene();
  SceneFiles() {
    benchsupport::writeCropScenes(dir, text);
    std::ofstream(dir + "/scenes/Repeated.json") << benchsupport::repeatedCropScene();
  }
};

SceneFiles& files() {
  static SceneFiles f;
  return f;
}

void BM_LoadScene(benchmark::State& state, const char* scene) {
  auto rt = makeRuntime(files().dir);
  for (auto _ : state) {
    std::string err = rt->loadSceneNow(scene);
    if (!err.empty()) state.SkipWithError(err.c_str());
    state.PauseTiming();
    rt->loadSceneNow("Empty");  // unloading the big scene is not what is measured
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * benchsupport::kCropSceneObjects);
}
BENCHMARK_CAPTURE(BM_LoadScene, explicit, "Big")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadScene, repeat_blocks, "Repeated")->Unit(benchmark::kMillisecond);

void BM_ReadScene(benchmark::State& state) {
  auto rt = makeRuntime(files().dir);
  for (auto _ : state) benchmark::DoNotOptimize(rt->content().readScene("Big"));
}
BENCHMARK(BM_ReadScene)->Unit(benchmark::kMillisecond);

void BM_BuildScene(benchmark::State& state) {
  auto rt = makeRuntime(files().dir);
  auto desc = rt->content().readScene("Big");
  for (auto _ : state) {
    auto built = rt->content().build(*desc);
    state.PauseTiming();
    built.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * benchsupport::kCropSceneObjects);
}
BENCHMARK(BM_BuildScene)->Unit(benchmark::kMillisecond);

void BM_ParseJsonNlohmann(benchmark::State& state) {
  const std::string& text = files().text;
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseJsonNlohmann)->Name("BM_ParseJson/nlohmann")->Unit(benchmark::kMillisecond);

// Parsed as the loader parses it (and freed).
void BM_ParseJsonRapid(benchmark::State& state) {
  const std::string& text = files().text;
  for (auto _ : state) {
    rapidjson::Document d;
    d.Parse<rapidjson::kParseValidateEncodingFlag>(text.data(), text.size());
    benchmark::DoNotOptimize(d.HasParseError());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseJsonRapid)->Name("BM_ParseJson/rapidjson")->Unit(benchmark::kMillisecond);

// The loader's own parse (all-ASCII text not validated) and nothing else.
void BM_ParseJsonLoader(benchmark::State& state) {
  const std::string& text = files().text;
  for (auto _ : state) {
    state.PauseTiming();
    std::string own = text;  // the loader parses a text of its own (in place)
    state.ResumeTiming();
    eng::parseContentOnly(std::move(own), "Big.json");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseJsonLoader)->Name("BM_ParseJson/loader")->Unit(benchmark::kMillisecond);

// Read with the same flags and a handler that keeps nothing.
void BM_ParseJsonRapidSax(benchmark::State& state) {
  const std::string& text = files().text;
  for (auto _ : state) {
    rapidjson::MemoryStream ms(text.data(), text.size());
    rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> in(ms);
    rapidjson::BaseReaderHandler<> h;
    rapidjson::Reader reader;
    benchmark::DoNotOptimize(reader.Parse<rapidjson::kParseValidateEncodingFlag>(in, h).IsError());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseJsonRapidSax)->Name("BM_ParseJson/rapidjson_sax")->Unit(benchmark::kMillisecond);

}  // namespace
