// Scrollbar values: clamping, the change notification and its re-entry from
// a handler that snaps the value to a rest position, and pointer dragging.
#include <cmath>

#include "UiFixture.h"

namespace {

using eng::Scrollbar;

// A two-position gear lever: a value in the middle band snaps to the side
// opposite the last snap, from inside the scrollbar's own notification.
class Snapper : public eng::Component {
 public:
  eng::Ref<Scrollbar> sb;
  bool once = false;
  std::vector<float> seen;
  void ValueChanged() {
    float v = sb->value();
    seen.push_back(v);
    if (v >= 0 && v <= 0.25f) {
      once = true;
    } else if (v > 0.25f && v < 0.75f) {
      if (once) {
        sb->setValue(0.75f);
        once = false;
      } else {
        sb->setValue(0.25f);
        once = true;
      }
    }
  }
};

// Always moves the value again: a handler bug that would recurse forever.
class Fidget : public eng::Component {
 public:
  eng::Ref<Scrollbar> sb;
  int calls = 0;
  void Move() {
    ++calls;
    sb->setValue(sb->value() > 0.5f ? 0.1f : 0.9f);
  }
};

class ScrollbarTest : public UiFixture {
 protected:
  ScrollbarTest() {
    rt.types().add<Snapper>("Snapper").field("sb", &Snapper::sb).op("ValueChanged", &Snapper::ValueChanged);
    rt.types().add<Fidget>("Fidget").field("sb", &Fidget::sb).op("Move", &Fidget::Move);
    load(R"([{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Gear", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "offset": [100, 100], "size": [400, 40]},
        {"type": "Image"},
        {"type": "Scrollbar", "size": 0.25, "value": 0.1, "handle": "Canvas/Gear/Area/Handle",
         "onValueChanged": [{"target": "Lever", "component": "Snapper", "op": "ValueChanged"}]}],
       "children": [{"name": "Area", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}],
         "children": [{"name": "Handle", "components": [{"type": "RectTransform", "size": [0, 0]}, {"type": "Image"}]}]}]}]},
     {"name": "Loop", "components": [{"type": "Scrollbar",
         "onValueChanged": [{"target": "Fidget", "component": "Fidget", "op": "Move"}]}]},
     {"name": "Lever", "components": [{"type": "Snapper", "sb": "Canvas/Gear"}]},
     {"name": "Fidget", "components": [{"type": "Fidget", "sb": "Loop"}]}])");
  }
  Scrollbar& gear() { return comp<Scrollbar>("Canvas/Gear"); }
  Snapper& lever() { return comp<Snapper>("Lever"); }
};

TEST_F(ScrollbarTest, SnappingHandlerReentersAndTheValueEndsWhereItLeftIt) {
  struct Step {
    float set;
    std::vector<float> seen;  // values the handler saw, outer call first
    float final;
    bool once;
  };
  // From 0.1 (drive): the middle band snaps to reverse, then back to drive;
  // 0.25 and 0.75 exactly rest without snapping.
  const std::vector<Step> steps = {
      {0.1f, {}, 0.1f, false},  // the content value: no notification at load
      {0.2f, {0.2f}, 0.2f, true},
      {0.5f, {0.5f, 0.75f}, 0.75f, false},
      {0.5f, {0.5f, 0.25f}, 0.25f, true},
      {0.9f, {0.9f}, 0.9f, true},  // straight to reverse keeps `once`
      {0.4f, {0.4f, 0.75f}, 0.75f, false},
      {0.75f, {}, 0.75f, false},  // unchanged value: no notification
      {0.25f, {0.25f}, 0.25f, true},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    lever().seen.clear();
    if (i > 0) gear().setValue(steps[i].set);
    EXPECT_EQ(lever().seen, steps[i].seen);
    EXPECT_FLOAT_EQ(gear().value(), steps[i].final);
    if (i > 0) {
      EXPECT_EQ(lever().once, steps[i].once);
    }
  }
}

TEST_F(ScrollbarTest, CodeListenersGetTheValueTheirNotificationIsAbout) {
  std::vector<float> got;
  gear().addListener([&](float v) { got.push_back(v); });
  lever().once = true;
  gear().setValue(0.5f);  // the bound handler snaps to 0.75 inside
  // Inner notification first (0.75), then the outer one still reports 0.5.
  EXPECT_EQ(got, (std::vector<float>{0.75f, 0.5f}));
  EXPECT_FLOAT_EQ(gear().value(), 0.75f);
}

TEST_F(ScrollbarTest, ValueIsHeldWithinRange) {
  const std::vector<std::pair<float, float>> cases = {{-3, 0}, {0, 0}, {1, 1}, {7, 1}, {NAN, 0}, {0.25f, 0.25f}};
  for (auto [in, out] : cases) {
    gear().setValueWithoutNotify(in);
    EXPECT_FLOAT_EQ(gear().value(), out) << "set " << in;
  }
}

TEST_F(ScrollbarTest, EndlessReentryIsCutOffWithALogLine) {
  auto& loop = comp<Scrollbar>("Loop");
  loop.setValue(0.9f);  // each notification moves the value again
  int calls = comp<Fidget>("Fidget").calls;
  EXPECT_EQ(calls, Scrollbar::maxReentry);
  bool logged = false;
  for (auto& l : rt.log().all()) logged = logged || l.find("nested more than") != std::string::npos;
  EXPECT_TRUE(logged);
  // The bar still works afterwards: a new change is notified again.
  comp<Fidget>("Fidget").calls = 0;
  loop.setValue(loop.value() > 0.5f ? 0.2f : 0.8f);
  EXPECT_EQ(comp<Fidget>("Fidget").calls, Scrollbar::maxReentry);
}

TEST_F(ScrollbarTest, HandleFollowsTheValueAndDraggingMovesIt) {
  // Bar: x 100..500, handle length 100, travel 300.
  frame();
  eng::Vec2 pos, size;
  ASSERT_TRUE(ui.rectOf(at("Canvas/Gear/Area/Handle"), pos, size));
  EXPECT_NEAR(pos.x, 100 + 0.1f * 300, 1e-3);
  EXPECT_NEAR(size.x, 100, 1e-3);
  EXPECT_NEAR(size.y, 40, 1e-3);

  // Grab the handle 10 units right of its centre (centre at 180) and drag.
  pointer(eng::PointerEvent::Down, 190, 120);
  frame();
  EXPECT_NEAR(gear().value(), 0.1f, 1e-4);     // grabbing does not jump
  pointer(eng::PointerEvent::Move, 220, 120);  // centre 210: value 0.2
  frame();
  EXPECT_NEAR(gear().value(), 0.2f, 1e-4);
  pointer(eng::PointerEvent::Move, 2000, 120);  // far beyond the end: 1
  frame();
  EXPECT_FLOAT_EQ(gear().value(), 1.0f);
  pointer(eng::PointerEvent::Up, 2000, 120);
  pointer(eng::PointerEvent::Move, 150, 120);  // released: no more drag
  frame();
  EXPECT_FLOAT_EQ(gear().value(), 1.0f);

  // A press on the bar away from the handle centres the handle there: 300 is
  // value 0.5, which the lever snaps to 0.25 (its last snap went to reverse).
  lever().once = false;
  pointer(eng::PointerEvent::Down, 300, 120);
  pointer(eng::PointerEvent::Up, 300, 120);
  frame();
  EXPECT_FLOAT_EQ(gear().value(), 0.25f);
}

TEST_F(ScrollbarTest, ConsoleValueSetsAndNotifies) {
  EXPECT_EQ(cmd("value Canvas/Gear 0.5"), "0.25\nok\n");  // never snapped yet: to drive
  EXPECT_EQ(cmd("get Canvas/Gear value"), "0.25\nok\n");
  EXPECT_EQ(cmd("set Canvas/Gear value 0.4"), "ok\n");
  EXPECT_FLOAT_EQ(gear().value(), 0.75f);
  EXPECT_EQ(cmd("value Canvas/Gear nope").rfind("error:", 0), 0u);
  EXPECT_EQ(cmd("value Lever 0.3").rfind("error:", 0), 0u);
}

}  // namespace
