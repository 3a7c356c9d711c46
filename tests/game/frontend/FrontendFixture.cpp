/*
 * Runs the real game headless for one test at a time on its own temporary data folder. Time moves
 * only in fixed steps of 1/60 s, taken by the test or by the console through the callback set in
 * SetUp. The folder is made before the runtime that uses it. TearDown goes the other way: it
 * resets the statics while the runtime still exists, then frees the runtime, then the folder.
 */
#include "FrontendFixture.h"

#include <filesystem>

#include "app/Game.h"
#include "engine/core/Console.h"
#include "engine/core/PrefStore.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/HeadlessPlatform.h"
#include "game/progress/EnableRespectivePanel.h"
#include "tests/support/GameRuntime.h"
#include "tests/support/SceneHelpers.h"

namespace fs = std::filesystem;

void FrontendTest::SetUp() {
  data_ = std::make_unique<furrow::test::TempDir>("frontend");
  dataDir = data_->path();
  rt = furrow::test::makeGameRuntime(dataDir);
  rt->console().setFrameStep([this] { frame(); });
  furrow::test::resetStatics(*rt);
}

void FrontendTest::TearDown() {
  if (rt) furrow::test::resetStatics(*rt);
  rt.reset();
  data_.reset();
}

void FrontendTest::frame() {
  auto* hp = dynamic_cast<eng::HeadlessPlatform*>(&rt->platform());
  hp->advance(1.0 / 60);
  rt->platform().pollEvents(*rt);
  rt->frame(1.0 / 60);
}

void FrontendTest::frames(int n) {
  for (int i = 0; i < n; ++i) frame();
}

void FrontendTest::seconds(double s) {
  // Adding 0.5 rounds to the nearest frame: 0.03 s is 1.8 frames and runs 2.
  int n = static_cast<int>(s * 60 + 0.5);
  frames(n);
}

std::string FrontendTest::cmd(const std::string& line) {
  std::string out = rt->console().run(line);
  // The length is tested first because size() - 3 would wrap round on a shorter answer.
  EXPECT_TRUE(out.size() >= 3 && out.compare(out.size() - 3, 3, "ok\n") == 0) << line << "\n" << out;
  return out;
}

void FrontendTest::back() { rt->input().pressOnce(eng::Key::Back); }

void FrontendTest::loadMenu(int panel) {
  EnableRespectivePanel::menuPanelNum = panel;
  ASSERT_EQ(rt->loadSceneNow("Menu"), "");
}

eng::Object& FrontendTest::at(const std::string& path) { return furrow::test::objectAt(*rt, path); }

bool FrontendTest::active(const std::string& path) { return at(path).activeInHierarchy(); }

int FrontendTest::pref(const std::string& key) { return rt->prefs().getInt(key); }

bool FrontendTest::logged(const std::string& line) const { return rt->log().contains(line); }

std::vector<furrow::AnalyticsEvent> FrontendTest::events() { return furrow::Analytics::takeNew(); }
