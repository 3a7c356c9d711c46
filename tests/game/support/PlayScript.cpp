/*
 * Plays the game from a test by sending it console lines and reading the answers. The constructor
 * prepares the temporary folders, patches the private scene copy if one is asked for, and only
 * then builds the runtime, since the content must be final before anything loads. Nearly all later
 * steps pass through run, which checks the status line and strips it; value, key, text and the
 * others cut its answer down further. A play sets its choices, loads the scene, boards, presses OK
 * and then reports a result, and the waiting steps run frames up to a fixed limit so that a stuck
 * screen can't hang the test.
 */
#include "tests/game/support/PlayScript.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Game.h"
#include "app/Options.h"
#include "engine/core/Console.h"
#include "engine/platform/HeadlessPlatform.h"
#include "game/services/Analytics.h"
#include "tests/support/GameRuntime.h"

namespace fs = std::filesystem;

namespace furrow::test {

namespace {

constexpr double kFrame = 1.0 / 60.0;

// A newline at the end adds no empty entry, and empty text gives an empty list, so callers check
// for that before using front or back.
std::vector<std::string> lines(const std::string& s) {
  std::vector<std::string> out;
  std::stringstream ss(s);
  for (std::string l; std::getline(ss, l);) out.push_back(l);
  return out;
}

}  // namespace

PlayScript::PlayScript() : PlayScript(Setup{}) {}

PlayScript::PlayScript(const Setup& setup) : data_(std::make_unique<TempDir>("data")) {
  dataDir_ = data_->path();
  if (setup.patchGamePlay || setup.emptyLevels) {
    content_ = std::make_unique<TempDir>("content");
    contentDir_ = content_->path();
    fs::copy(realContentDir(), contentDir_, fs::copy_options::recursive);
    fs::path scene = fs::path(contentDir_) / "scenes" / "GamePlay.json";
    nlohmann::json j;
    {
      // The inner block closes the reader before the same file is opened again for writing.
      std::ifstream in(scene);
      in >> j;
    }
    if (setup.emptyLevels)
      for (auto& root : j["objects"])
        if (root.value("name", "") == "LevelsParent")
          for (auto& level : root["children"]) level = {{"name", level.value("name", "Level")}, {"active", false}};
    // Runs after the levels are emptied, so a patch can put its own content into the bare roots
    // without having it wiped.
    if (setup.patchGamePlay) setup.patchGamePlay(j);
    // The temporary stream closes at the end of this statement, so the whole scene is on disk
    // before the runtime is made.
    std::ofstream(scene) << j.dump(1);
  }
  rt_ = makeGameRuntime(dataDir_, contentDir_);
  eng::Runtime* r = rt_.get();
  rt_->console().setFrameStep([r] { headlessFrame(*r); });
  resetStatics(*rt_);
}

PlayScript::~PlayScript() { rt_.reset(); }

// The last line of an answer is its status: "12\nok\n" comes back as "12\n". A failed line returns
// the full answer, error included. The failure recorded here doesn't stop the test, so the script
// runs on.
std::string PlayScript::run(const std::string& line, bool allowError) {
  std::string out = rt_->console().run(line);
  auto ls = lines(out);
  bool failed = !ls.empty() && ls.back().rfind("error:", 0) == 0;
  if (failed && !allowError) ADD_FAILURE() << "console: " << line << " -> " << ls.back();
  if (!ls.empty()) ls.pop_back();
  std::string body;
  for (auto& l : ls) body += l + "\n";
  return failed ? out : body;
}

std::string PlayScript::value(const std::string& line) {
  auto ls = lines(run(line));
  return ls.empty() ? std::string() : ls.front();
}

void PlayScript::frames(int n) { run("frames " + std::to_string(n)); }
void PlayScript::seconds(double s) { run("seconds " + eng::formatFloat(s)); }

void PlayScript::prefs(const std::string& k, int v) { run("prefs set " + k + " int " + std::to_string(v)); }
// The answer must start with a number, since stoi throws on anything else, an empty answer
// included.
int PlayScript::key(const std::string& k) { return std::stoi(value("prefs get " + k)); }
bool PlayScript::hasKey(const std::string& k) { return value("prefs has " + k) == "true"; }
void PlayScript::setStatic(const std::string& n, const std::string& v) { run("static set " + n + " " + v); }
std::string PlayScript::getStatic(const std::string& n) { return value("static get " + n); }

void PlayScript::loadGamePlay(int level, int tractor, int env, int dayNight) {
  setStatic("General.CurrentLevel", std::to_string(level));
  setStatic("General.dayNightSkyBoxIndex", std::to_string(dayNight));
  prefs("SelectedVehicle", tractor);
  // Without an explicit env, levels 0 to 14 get 0 and levels from 15 on get 1; passing env 0 for
  // level 20 keeps it at 0.
  prefs("Env", env >= 0 ? env : (level >= 15 ? 1 : 0));
  run("load GamePlay");
  frames(1);
}

void PlayScript::board() {
  int v = key("SelectedVehicle");
  std::string door = value("get Tractors/Tractor" + std::to_string(v) + "/DoorTrigger position");
  run("move Farmer " + door);
  frames(3);
  click(std::string(kCanvas) + "/DoorButton");
  // Waits at most 120 frames, 2 s of play, then lets the check below report a panel that never
  // came.
  for (int i = 0; i < 120 && !active(std::string(kCanvas) + "/ObjectivePanel"); ++i) frames(1);
  EXPECT_TRUE(active(std::string(kCanvas) + "/ObjectivePanel")) << "boarding did not reach the objective";
}

void PlayScript::pressOk() {
  std::string ok = std::string(kCanvas) + "/ObjectivePanel/Card/OkButton";
  // Allows up to 1200 frames for the text to be typed out; after that the click is tried anyway.
  for (int i = 0; i < 1200 && value("interactable " + ok) != "true"; ++i) frames(1);
  click(ok);
}

void PlayScript::reportSuccess() { callController("SuccessFunction"); }
void PlayScript::reportFailure() { callController("FailFunction"); }
void PlayScript::click(const std::string& path) { run("click " + path); }
void PlayScript::callController(const std::string& op, const std::string& arg) {
  run(std::string("call ") + kController + " UIScript " + op + (arg.empty() ? "" : " " + arg));
}

bool PlayScript::active(const std::string& path) {
  // Goes to the console directly, because run would fail the test on a path that doesn't exist.
  // Here a missing object just counts as inactive, which lets board poll for a panel.
  std::string out = rt_->console().run("get " + path + " activeInHierarchy");
  return out.rfind("true", 0) == 0;
}
std::string PlayScript::text(const std::string& path) { return value("text " + path); }
double PlayScript::timeScale() { return std::stod(value("timescale")); }
std::string PlayScript::scene() { return value("scene"); }
std::vector<std::string> PlayScript::log() { return lines(run("log")); }
std::vector<std::string> PlayScript::analytics() { return lines(run("analytics")); }
bool PlayScript::logged(const std::string& line) { return rt_->log().contains(line); }

}  // namespace furrow::test
