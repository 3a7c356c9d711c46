// A headless runtime with the UI layer installed and a scene built from
// inline JSON; shared by the UI tests.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Codec.h"
#include "engine/core/Console.h"
#include "engine/core/Content.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTypes.h"
#include "tests/support/EngineRuntime.h"
#include "tests/support/SceneHelpers.h"

// Records the operations that bindings call on it.
class Recorder : public eng::Component {
 public:
  // Arguments in call order, so a test can check both how often and in what sequence a binding
  // fired.
  std::vector<int> hits;
  void Hit(int n) { hits.push_back(n); }
};

class UiFixture : public ::testing::Test {
 protected:
  // Recorder has to be registered before load() builds a scene that names it.
  UiFixture() : ui(eng::installUi(rt)) { rt.types().add<Recorder>("Recorder").op("Hit", &Recorder::Hit); }
  void load(const std::string& objectsJson) { furrow::test::loadObjects(rt, objectsJson); }
  eng::Object& at(const std::string& path) { return furrow::test::objectAt(rt, path); }
  template <class T>
  T& comp(const std::string& path) {
    return furrow::test::componentAt<T>(rt, path);
  }
  void frame() { rt.frame(1.0 / 60); }
  // Only queues the event; tests call frame() before looking at its effect.
  void pointer(eng::PointerEvent::Type t, float x, float y, int id = 0) { rt.input().pushPointer({t, {x, y}, id}); }
  // Press and release are both queued before the single frame, so one step handles the whole tap.
  void tap(float x, float y) {
    pointer(eng::PointerEvent::Down, x, y);
    pointer(eng::PointerEvent::Up, x, y);
    frame();
  }
  // Returns the printed text, which ends in "ok" on success and starts with "error:" on failure.
  std::string cmd(const std::string& line) { return rt.console().run(line); }
  // The default path needs a scene object called Log that carries a Recorder.
  std::vector<int>& hits(const std::string& path = "Log") { return comp<Recorder>(path).hits; }

  // Members initialise in declaration order: rt refers to what rtp owns, and ui is installed into
  // rt, so this order must stay.
  std::unique_ptr<eng::Runtime> rtp = furrow::test::makeEngineRuntime();
  eng::Runtime& rt = *rtp;
  eng::UiSystem& ui;
};
