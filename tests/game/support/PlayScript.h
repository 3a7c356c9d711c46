// PlayScript: scripts whole plays of the game in-process, the way a player or
// the console would: a headless runtime built like build/furrow's (app::makeRuntime)
// on a fresh temporary data folder, with every step going through the console
// (load, frames, click, call, get, prefs, static, analytics) so that a script
// reads like a console session (tests/support: the runtime, its folders and
// the statics reset at the start). Optional: a private copy of content/ whose
// GamePlay scene a test may patch before loading.
//
//   PlayScript p;
//   p.prefs("TotalScore", 1200);
//   p.loadGamePlay(/*level*/ 3, /*tractor*/ 2);
//   p.board();
//   p.run("set Controller UIScript.score 500");
//   p.reportSuccess();
//   p.seconds(1.1);
//   EXPECT_EQ(p.key("TotalScore"), 1700);
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Runtime.h"
#include "tests/support/GameRuntime.h"

namespace furrow::test {

class PlayScript {
 public:
  struct Setup {
    // Changes GamePlay.json in a private copy of content/ before anything loads.
    std::function<void(nlohmann::json& gameplay)> patchGamePlay;
    // Empty level roots instead of the levels' own content (fields, trolleys,
    // parking zones): for tests of level play itself, which is the same in
    // every level and loads several times faster without 13,000 patches.
    bool emptyLevels = false;
  };
  // The usual setup of level-play tests.
  static Setup emptyLevels() {
    Setup s;
    s.emptyLevels = true;
    return s;
  }
  PlayScript();
  explicit PlayScript(const Setup& setup);
  ~PlayScript();
  PlayScript(const PlayScript&) = delete;
  PlayScript& operator=(const PlayScript&) = delete;

  eng::Runtime& rt() { return *rt_; }
  const std::string& dataDir() const { return dataDir_; }

  // One console line; fails the test on "error:" unless allowed. Returns the
  // answer without its final "ok" line.
  std::string run(const std::string& line, bool allowError = false);
  // The first line of an answer (for get, text, prefs get ...).
  std::string value(const std::string& line);

  void frames(int n);
  void seconds(double s);  // real seconds, in 1/60 s frames

  // Cross-scene choices and saved keys.
  void prefs(const std::string& key, int v);
  int key(const std::string& key);
  bool hasKey(const std::string& key);
  void setStatic(const std::string& name, const std::string& v);
  std::string getStatic(const std::string& name);

  // Loads GamePlay for a level and tractor ("Env" follows the level unless env >= 0)
  // and runs its first frame.
  void loadGamePlay(int level, int tractor = 0, int env = -1, int dayNight = 0);
  // Walks the farmer into the selected tractor's door trigger, presses the
  // door button and waits until the objective panel shows.
  void board();
  // Waits for the objective to be typed out and presses OK.
  void pressOk();
  void reportSuccess();  // what field work and parking report
  void reportFailure();  // what hazards report
  void click(const std::string& path);
  void callController(const std::string& op, const std::string& arg = "");

  bool active(const std::string& path);  // active in the hierarchy
  std::string text(const std::string& path);
  double timeScale();
  std::string scene();
  // Log lines and analytics events (as `analytics` prints them) since the previous call.
  std::vector<std::string> log();
  std::vector<std::string> analytics();
  bool logged(const std::string& line);  // anywhere in this run's log

  static constexpr const char* kController = "Controller";
  static constexpr const char* kCanvas = "GameCanvas";

 private:
  std::unique_ptr<TempDir> data_, content_;  // removed after the runtime
  std::string dataDir_;
  std::string contentDir_;
  std::unique_ptr<eng::Runtime> rt_;
};

}  // namespace furrow::test
