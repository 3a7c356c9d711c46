/*
 * Makes the headless game runtime the fixtures run on, steps it, and puts the game's cross-scene
 * state back between runs. One table of start values, kept as text, serves both the search for
 * registered statics it lacks and the reset itself. resetStatics runs that search first, so a
 * newly registered static without an entry here stops every reset until one is added.
 */
#include "tests/support/GameRuntime.h"

#include <map>
#include <stdexcept>

#include "app/Game.h"
#include "app/Options.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/HeadlessPlatform.h"
#include "game/services/AdsIDS.h"
#include "game/services/Analytics.h"

#ifndef FURROW_CONTENT_DIR
#define FURROW_CONTENT_DIR "content"
#endif

namespace fs = std::filesystem;

namespace furrow::test {

namespace {

// The start value of each static the game registers (as the console's
// `static set` takes it); "none" empties a reference.
const std::map<std::string, std::string>& startValues() {
  static const std::map<std::string, std::string> v = {
      {"AdsManager.Instance", "none"},    {"ChangeControls.controlType", "0"},   {"EnableRespectivePanel.menuPanelNum", "0"},
      {"Garrage.Instance", "none"},       {"General.CurrentLevel", "0"},         {"General.dayNightSkyBoxIndex", "0"},
      {"General.isLookTrolly", "false"},  {"KelvoScript.Instance", "none"},      {"Main_Menu.instance", "none"},
      {"Manager.instance", "none"},       {"MissionSelection.instance", "none"}, {"MissionSelection.num", "0"},
      {"RewardManager.Instance", "none"}, {"TractorEntry.instance", "none"},     {"UIScript.instance", "none"},
  };
  return v;
}

}  // namespace

std::string realContentDir() { return FURROW_CONTENT_DIR; }

std::unique_ptr<eng::Runtime> makeGameRuntime(const std::string& dataDir, const std::string& contentDir) {
  app::Options o;
  o.headless = true;
  o.dataDir = dataDir;
  o.contentDir = contentDir.empty() ? realContentDir() : contentDir;
  std::string error;
  auto rt = app::makeRuntime(o, error);
  if (!rt) throw std::runtime_error("no game runtime: " + error);
  return rt;
}

void headlessFrame(eng::Runtime& rt) {
  // Advanced by the same 1/60 s the frame gets, before events are polled; on any other platform
  // the cast gives null and this step is skipped.
  if (auto* hp = dynamic_cast<eng::HeadlessPlatform*>(&rt.platform())) hp->advance(1.0 / 60);
  rt.platform().pollEvents(rt);
  rt.frame(1.0 / 60);
}

std::vector<std::string> staticsWithoutStart(const eng::TypeRegistry& types) {
  std::vector<std::string> out;
  for (auto& n : types.staticNames())
    if (!startValues().count(n)) out.push_back(n);
  return out;
}

void resetStatics(eng::Runtime& rt) {
  auto missing = staticsWithoutStart(rt.types());
  // Checked before the first set, so a throw leaves the statics as they were; all the missing
  // names go into one message.
  if (!missing.empty()) {
    std::string names;
    for (auto& n : missing) names += " " + n;
    throw std::logic_error("statics without a start value in tests/support/GameRuntime.cpp:" + names);
  }
  // A table name the registry does not know is passed over without an error.
  for (auto& [name, value] : startValues())
    if (const auto* s = rt.types().findStatic(name)) s->set(value, rt);
  AdsIDS::instance.reset();
  Analytics::takeNew();  // events of earlier runs in this process are not this one's
}

}  // namespace furrow::test
