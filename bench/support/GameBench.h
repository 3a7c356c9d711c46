// What the game's benchmarks share: the game's headless runtime on the real
// content (tests/support, as the tests make it) with a fresh data folder and
// the game's statics at their start, and one headless frame of 1/60 s.
#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/GameRuntime.h"

namespace benchsupport {

inline std::unique_ptr<eng::Runtime> makeRuntime(const std::string& area, const std::string& tag) {
  std::string dataDir = (std::filesystem::temp_directory_path() / ("furrow-bench-" + area + "-" + tag)).string();
  std::filesystem::remove_all(dataDir);
  auto rt = furrow::test::makeGameRuntime(dataDir);
  furrow::test::resetStatics(*rt);
  return rt;
}

inline void step(eng::Runtime& rt) { furrow::test::headlessFrame(rt); }

}  // namespace benchsupport
