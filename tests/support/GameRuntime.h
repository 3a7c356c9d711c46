// What every test fixture of the game and the benchmarks' game runtime
// share: a temporary folder, the game's headless runtime (the one
// build/furrow makes) on a data folder and a content folder, and one reset
// of every static the game keeps between scenes.
//
//   furrow::test::TempDir data("data");
//   auto rt = furrow::test::makeGameRuntime(data.path());   // the real content
//   furrow::test::resetStatics(*rt);                        // as a fresh start
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "tests/support/TempDir.h"

namespace eng {
class TypeRegistry;
}

namespace furrow::test {

// The content folder of the source tree.
std::string realContentDir();

// The game's headless runtime on dataDir and contentDir (empty: the real
// content); throws std::runtime_error when it cannot be made.
std::unique_ptr<eng::Runtime> makeGameRuntime(const std::string& dataDir, const std::string& contentDir = {});

// One headless frame of 1/60 s, as build/furrow --headless runs it.
void headlessFrame(eng::Runtime& rt);

// Every static of the game at the value it has when the game starts (the
// registry's statics, reached by name, and the services' process-wide
// state: the ad ids read, the analytics events not yet taken). Throws
// std::logic_error naming any registered static without a start value.
void resetStatics(eng::Runtime& rt);
// The registered statics that resetStatics has no start value for.
std::vector<std::string> staticsWithoutStart(const eng::TypeRegistry& types);

}  // namespace furrow::test
