// The shared reset knows every static the game registers, and puts each
// back where a fresh start has it.
#include <gtest/gtest.h>

#include "engine/core/Console.h"
#include "engine/core/TypeRegistry.h"
#include "game/progress/General.h"
#include "tests/support/GameRuntime.h"

namespace furrow::test {
namespace {

// Comparing with an empty list, rather than testing for emptiness, makes a failure print the names
// that are missing.
TEST(GameRuntime, EveryRegisteredStaticHasAStartValue) {
  TempDir data("data");
  auto rt = makeGameRuntime(data.path());
  EXPECT_EQ(staticsWithoutStart(rt->types()), std::vector<std::string>{});
}

TEST(GameRuntime, ResetPutsTheStaticsBack) {
  TempDir data("data");
  auto rt = makeGameRuntime(data.path());
  ASSERT_EQ(rt->console().run("load Menu"), "ok\n");
  for (int i = 0; i < 3; ++i) headlessFrame(*rt);
  // An int, a bool and a reference are covered, each with a value other than its start value.
  const char* changed[][2] = {{"General.CurrentLevel", "7"},
                              {"General.isLookTrolly", "true"},
                              {"EnableRespectivePanel.menuPanelNum", "3"},
                              {"RewardManager.Instance", "Rewards"}};
  for (auto& c : changed) rt->types().findStatic(c[0])->set(c[1], *rt);
  // Shows that a set by name reaches the C++ variable itself.
  ASSERT_EQ(General::CurrentLevel, 7);
  resetStatics(*rt);
  // Walks the registry, not just the four changed above; a static whose start value is some other
  // text would need it allowed here.
  for (auto& n : rt->types().staticNames()) {
    const std::string v = rt->types().findStatic(n)->get();
    EXPECT_TRUE(v == "0" || v == "false" || v == "none") << n << " = " << v;
  }
}

}  // namespace
}  // namespace furrow::test
