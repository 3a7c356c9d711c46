// One console line against a running game: the headless game with its own
// content, started once and kept running across inputs, as a script would
// drive it. Waits are capped (frames 120, seconds 2) so one input stays
// quick, and `quit` is left out (it would end the game for every later input).
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/Game.h"
#include "engine/core/Console.h"
#include "engine/platform/HeadlessPlatform.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

eng::Runtime* game() {
  static std::unique_ptr<eng::Runtime> rt;
  if (rt) return rt.get();
  static char dataTemplate[] = "/tmp/furrow-fuzz-console-XXXXXX";
  app::Options o;
  o.headless = true;
  o.contentDir = FURROW_SOURCE_CONTENT;
  o.dataDir = ::mkdtemp(dataTemplate);
  std::string error;
  rt = app::makeRuntime(o, error);
  if (!rt) std::abort();
  rt->log().setEcho(false);
  // One headless frame, as build/furrow --headless --console runs it.
  rt->console().setFrameStep([] {
    if (auto* hp = dynamic_cast<eng::HeadlessPlatform*>(&rt->platform())) hp->advance(kFrame);
    rt->platform().pollEvents(*rt);
    rt->frame(kFrame);
  });
  std::string err = rt->loadSceneNow("Menu");
  if (!err.empty()) std::abort();
  return rt.get();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return -1;
  std::string line(reinterpret_cast<const char*>(data), size);
  if (auto nl = line.find('\n'); nl != std::string::npos) line.resize(nl);
  eng::Console::Args args;
  try {
    args = eng::Console::split(line);
  } catch (const std::exception&) {
    args.clear();
  }
  if (!args.empty() && args[0] == "quit") return -1;
  // `frames N` and `seconds S` run at most 120 frames each here.
  if (args.size() == 2 && (args[0] == "frames" || args[0] == "seconds")) {
    char* end = nullptr;
    double v = std::strtod(args[1].c_str(), &end);
    if (!(v <= (args[0] == "frames" ? 120.0 : 2.0))) return -1;
  }
  eng::Runtime* rt = game();
  std::string out = rt->console().run(line);
  // Every answer ends with "ok" or one "error: ..." line.
  if (out.size() < 3 || out.back() != '\n') std::abort();
  return 0;
}
