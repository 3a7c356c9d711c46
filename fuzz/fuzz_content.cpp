// One content file: the input is a scene file, read, expanded and built the
// way a load does (prefabs from the game's own content); a ContentError is
// the expected answer to bad input, anything else is a fault.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/Game.h"
#include "engine/core/Content.h"
#include "engine/core/Object.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Runtime.h"
#include "engine/platform/HeadlessPlatform.h"

namespace {

eng::Runtime& runtime() {
  static std::unique_ptr<eng::Runtime> rt = [] {
    eng::RuntimeConfig cfg;
    cfg.contentDir = FURROW_SOURCE_CONTENT;
    auto r = std::make_unique<eng::Runtime>(cfg, std::make_unique<eng::HeadlessPlatform>());
    app::registerAllTypes(r->types());
    return r;
  }();
  return *rt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  eng::Runtime& rt = runtime();
  try {
    auto desc = rt.content().parseScene("Fuzz", "scenes/Fuzz.json", text);
    auto built = rt.content().build(*desc);
  } catch (const eng::ContentError&) {
    // The loader's answer to bad content; anything else escaping is a fault.
  }
  return 0;
}
