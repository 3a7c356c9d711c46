// A headless runtime built like the game's (app::makeRuntime) on a temporary
// content folder: each test writes a small scene of the objects its rule
// needs and loads it. The game controller is a UIScript with just the
// fields its success and failure steps use, published as UIScript.instance;
// reports are counted by the analytics events those steps send.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Runtime.h"
#include "tests/support/GameRuntime.h"

namespace furrow::test {

class MechFixture : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60.0;
  MechFixture();
  ~MechFixture() override;

  // Writes scenes/Test.json with these objects (plus "ClickSound" and the
  // controller) and loads it now. General.CurrentLevel and the prefs are
  // set by the test before.
  void load(const nlohmann::json& objects, const std::string& name = "Test");
  void frames(int n);
  void seconds(double s);

  eng::Object& obj(const std::string& path);
  template <class T>
  T& comp(const std::string& path) {
    T* c = obj(path).getComponent<T>();
    if (!c) throw std::runtime_error("no such component on " + path);
    return *c;
  }
  void setPref(const std::string& key, int v);
  // Success and failure reports that reached their panel step so far (the
  // panel steps follow the report after 1 s and 0.5 s of game time).
  int successes();
  int failures();
  // Lines written to the log since the previous call.
  std::vector<std::string> newLog();
  int countLog(const std::string& line);

  TempDir data_, content_;  // declared first: removed after the runtime
  std::unique_ptr<eng::Runtime> rt;
  std::string dataDir, contentDir;

 private:
  void countEvents();
  int successes_ = 0, failures_ = 0;
};

// Scene-building helpers: object nodes as content files write them.
nlohmann::json node(const std::string& name, nlohmann::json extra = nlohmann::json::object());
nlohmann::json box(float sx, float sy, float sz, bool trigger);

}  // namespace furrow::test
