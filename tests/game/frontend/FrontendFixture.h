// A headless game runtime (the same one build/furrow makes, tests/support)
// on the real content, with a fresh data folder and the game's statics reset
// per test: a fresh install unless the test writes preferences first.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Object.h"
#include "engine/core/Console.h"
#include "engine/core/Runtime.h"
#include "game/services/Analytics.h"
#include "tests/support/GameRuntime.h"

class FrontendTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // One frame of 1/60 s, as the headless game runs it.
  void frame();
  void frames(int n);
  void seconds(double s);
  // A console line; fails the test unless it answers ok.
  std::string cmd(const std::string& line);
  void click(const std::string& path) { cmd("click " + path); }
  void back();               // the back key, seen by the next frame
  void loadMenu(int panel);  // menuPanelNum = panel, then "Menu" loaded now

  eng::Object& at(const std::string& path);
  bool active(const std::string& path);
  template <class T>
  T& comp(const std::string& path) {
    T* c = at(path).getComponent<T>();
    if (!c) throw std::runtime_error("no such component on " + path);
    return *c;
  }
  int pref(const std::string& key);
  bool logged(const std::string& line) const;
  // Analytics events since the last call.
  std::vector<furrow::AnalyticsEvent> events();

  std::unique_ptr<furrow::test::TempDir> data_;  // removed after the runtime
  std::string dataDir;
  std::unique_ptr<eng::Runtime> rt;
};

inline const char* MM = "Canvas/MainMenu";
inline const char* GA = "Canvas/Garage";
inline const char* MS = "Canvas/MissionSelection";
