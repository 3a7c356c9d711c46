// What the game's benchmarks share: the game's headless runtime on the real
// content (tests/support, as the tests make it) with a data folder of its
// own, on disk as a player's is and removed with the runtime, and the game's
// statics at their start; and one headless frame of 1/60 s.
#pragma once
#include <memory>
#include <string>

#include "tests/support/GameRuntime.h"
#include "tests/support/TempDir.h"

namespace benchsupport {

struct GameRig {
  explicit GameRig(const std::string& what)
      : data("bench-" + what, furrow::test::TempDir::Medium::Disk), rt(furrow::test::makeGameRuntime(data.path())) {
    furrow::test::resetStatics(*rt);
  }
  eng::Runtime* operator->() const { return rt.get(); }
  eng::Runtime& operator*() const { return *rt; }

  furrow::test::TempDir data;
  std::unique_ptr<eng::Runtime> rt;
};

inline GameRig makeRuntime(const std::string& area, const std::string& tag) { return GameRig(area + "-" + tag); }

inline void step(eng::Runtime& rt) { furrow::test::headlessFrame(rt); }

}  // namespace benchsupport
