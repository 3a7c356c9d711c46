// The engine's runtime on its own, for the tests of the engine and the kits,
// which build without the game: no game types, and a content and a data
// folder only where given (without a data folder the preferences live in
// memory). Headless unless a platform is given (WindowRuntime.h puts it on
// a hidden SDL window). Header only, like TempDir.h.
//
//   auto rt = furrow::test::makeEngineRuntime();
//   eng::registerPhysicsTypes(rt->types());
#pragma once
#include <memory>
#include <string>
#include <utility>

#include "engine/core/Runtime.h"
#include "engine/platform/HeadlessPlatform.h"

namespace furrow::test {

inline std::unique_ptr<eng::Runtime> makeEngineRuntime(const std::string& contentDir = {}, const std::string& dataDir = {},
                                                       std::unique_ptr<eng::Platform> platform = nullptr) {
  eng::RuntimeConfig cfg;
  cfg.contentDir = contentDir;
  cfg.dataDir = dataDir;
  if (!platform) platform = std::make_unique<eng::HeadlessPlatform>();
  return std::make_unique<eng::Runtime>(cfg, std::move(platform));
}

}  // namespace furrow::test
