/*
 * Builds a small game world on disk and runs it without a window for the mechanics tests. The
 * constructor writes the content folders and scene index, then makes the runtime on them; load()
 * writes a scene file, loads it and adds an inactive controller wired to the panels. Tests then
 * advance time through frames(), which collects analytics events after every frame into running
 * totals. The game's statics outlive a single runtime, so they are reset both after it is made and
 * before it is destroyed.
 */
#include "tests/game/mechanics/MechFixture.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "app/Game.h"
#include "app/Options.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Content.h"
#include "engine/ui/Text.h"
#include "game/level/TractorEntry.h"
#include "game/level/UIScript.h"
#include "game/mechanics/Manager.h"
#include "game/progress/General.h"
#include "game/services/Analytics.h"
#include "tests/support/GameRuntime.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace furrow::test {

json node(const std::string& name, json extra) {
  json n = {{"name", name}};
  // Keys of extra are written over the node, so a "name" in extra would replace the argument.
  for (auto& [k, v] : extra.items()) n[k] = v;
  return n;
}

json box(float sx, float sy, float sz, bool trigger) {
  return {{"type", "BoxCollider"}, {"size", {sx, sy, sz}}, {"isTrigger", trigger}};
}

MechFixture::MechFixture() : data_("mech-data"), content_("mech-content") {
  dataDir = data_.path();
  contentDir = content_.path();
  fs::create_directories(fs::path(contentDir) / "scenes");
  fs::create_directories(fs::path(contentDir) / "prefabs");
  // The temporary stream closes at the end of the statement, so the index is complete on disk
  // before the runtime is made.
  std::ofstream(fs::path(contentDir) / "scenes" / "index.json") << R"(["Test", "Other"])";
  rt = makeGameRuntime(dataDir, contentDir);
  resetStatics(*rt);
}

MechFixture::~MechFixture() {
  resetStatics(*rt);  // nothing of this test reaches the next
  rt.reset();
}

void MechFixture::load(const json& objects, const std::string& name) {
  json all = json::array();
  all.push_back({{"name", "ClickSound"}, {"components", {{{"type", "AudioSource"}, {"clip", "click"}}}}});
  all.push_back({{"name", "Panels"},
                 {"children",
                  {{{"name", "Success"}, {"active", false}},
                   {{"name", "Failed"}, {"active", false}},
                   {{"name", "Score"}, {"components", {{{"type", "Text"}}}}}}}});
  for (auto& o : objects) all.push_back(o);
  // Loading the same name again overwrites the file, which lets a test call load() several times
  // with different objects.
  std::ofstream(fs::path(contentDir) / "scenes" / (name + ".json")) << json{{"objects", all}}.dump(1);
  std::string err = rt->loadSceneNow(name);
  if (!err.empty()) throw std::runtime_error(err);
  // The controller: only what its success and failure steps use.
  eng::Object& c = rt->createObject("Controller");
  // Made inactive before the UIScript is added, so the component joins an inactive object while
  // its references are still unset. load() never activates it.
  c.setActive(false);
  auto& ui = c.addComponent<UIScript>();
  ui.dia_success = eng::Ref<eng::Object>(&obj("Panels/Success"), "Success");
  ui.dia_failed = eng::Ref<eng::Object>(&obj("Panels/Failed"), "Failed");
  ui.scoreText = eng::Ref<eng::Text>(obj("Panels/Score").getComponent<eng::Text>(), "Score");
  ui.TotalEarning = ui.scoreText;
  // Every child of a root named "Tractors" is a tractor, by index.
  for (auto& r : rt->roots())
    if (r->name == "Tractors")
      for (size_t i = 0; i < r->childCount(); ++i) ui.tractorArr.emplace_back(&r->child(i), r->child(i).path());
  UIScript::instance = eng::Ref<UIScript>(&ui, "UIScript.instance");
  newLog();
}

// takeNew() hands over each event once, so the totals must be kept here. Events with other names
// are dropped, and a test using this fixture cannot read them afterwards.
void MechFixture::countEvents() {
  for (auto& e : Analytics::takeNew()) {
    if (e.name == "Level Complete") ++successes_;
    if (e.name == "Level_Failed") ++failures_;
  }
}

void MechFixture::frames(int n) {
  for (int i = 0; i < n; ++i) {
    rt->frame(kFrame);
    countEvents();
  }
}

// Rounds to the nearest whole frame: 0.15 s becomes 9 frames.
void MechFixture::seconds(double s) { frames(static_cast<int>(s / kFrame + 0.5)); }

// Walks the path one segment at a time: "Panels/Score" first finds the root "Panels", then its
// child "Score". Destroyed roots are skipped, and among live roots of one name the last wins. A
// segment that is not found throws, so callers need no null check.
eng::Object& MechFixture::obj(const std::string& path) {
  eng::Object* cur = nullptr;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    std::string seg = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!cur) {
      for (auto& r : rt->roots())
        if (r->name == seg && !r->destroyed()) cur = r.get();
    } else {
      cur = cur->findChild(seg);
    }
    if (!cur) throw std::runtime_error("no object " + path);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return *cur;
}

void MechFixture::setPref(const std::string& key, int v) { rt->prefs().setInt(key, v); }

int MechFixture::successes() {
  countEvents();
  return successes_;
}
int MechFixture::failures() {
  countEvents();
  return failures_;
}

std::vector<std::string> MechFixture::newLog() { return rt->log().takeNew(); }

int MechFixture::countLog(const std::string& line) {
  int n = 0;
  for (auto& l : rt->log().all()) n += l == line;
  return n;
}

}  // namespace furrow::test
