// The engine's runtime on a hidden SDL window, for the tests of real SDL
// events and of drawing (and the benchmarks that draw). Header only, like
// EngineRuntime.h.
//
//   eng::SdlPlatformOptions o;
//   auto w = furrow::test::makeWindowRuntime(o, contentDir);
//   if (!w.rt) GTEST_SKIP() << "no window: " << w.error;
#pragma once
#include <stdlib.h>

#include <memory>
#include <string>
#include <utility>

#include "engine/platform/SdlPlatform.h"
#include "tests/support/EngineRuntime.h"

namespace furrow::test {

struct WindowRuntime {
  std::unique_ptr<eng::Runtime> rt;      // null when there is no window
  eng::SdlPlatform* platform = nullptr;  // rt's platform
  std::string error;                     // why there is no window
};

// A runtime on a hidden window made with o, on SDL's offscreen video driver
// unless SDL_VIDEODRIVER names another.
inline WindowRuntime makeWindowRuntime(eng::SdlPlatformOptions o, const std::string& contentDir = {},
                                       const std::string& dataDir = {}) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  o.hidden = true;
  WindowRuntime w;
  auto p = std::make_unique<eng::SdlPlatform>(o);
  if (!p->ok()) {
    w.error = p->error();
    return w;
  }
  w.platform = p.get();
  w.rt = makeEngineRuntime(contentDir, dataDir, std::move(p));
  return w;
}

}  // namespace furrow::test
