// What the game's benchmarks share: a headless runtime on the real content
// with a fresh data folder, and one headless frame of 1/60 s.
// The including target defines FURROW_BENCH_CONTENT_DIR.
#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "app/Game.h"
#include "engine/platform/HeadlessPlatform.h"

namespace benchsupport {

inline std::unique_ptr<eng::Runtime> makeRuntime(const std::string& area, const std::string& tag) {
  app::Options o;
  o.headless = true;
  o.dataDir = (std::filesystem::temp_directory_path() / ("furrow-bench-" + area + "-" + tag)).string();
  std::filesystem::remove_all(o.dataDir);
  o.contentDir = FURROW_BENCH_CONTENT_DIR;
  std::string error;
  return app::makeRuntime(o, error);
}

inline void step(eng::Runtime& rt) {
  static_cast<eng::HeadlessPlatform&>(rt.platform()).advance(1.0 / 60);
  rt.platform().pollEvents(rt);
  rt.frame(1.0 / 60);
}

}  // namespace benchsupport
