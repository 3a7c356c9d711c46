// Layout, hit testing, buttons, pointer events, fill amounts, the draw list
// and the console words of the UI layer.
#include <cmath>
#include <functional>
#include <utility>

#include "UiFixture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"

namespace {

using eng::PointerEvent;
using eng::Vec2;

// A fixed rect from its top-left corner, in reference units.
std::string rect(float x, float y, float w, float h) {
  // Both anchors and the pivot sit at (0, 0), so the offset is the element's own top-left corner
  // measured from its parent's, and the size is used as given. The result is one component object
  // without array brackets, so callers can join it to others with a comma.
  return R"({"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "offset": [)" +
         std::to_string(x) + ", " + std::to_string(y) + R"(], "size": [)" + std::to_string(w) + ", " + std::to_string(h) +
         "]}";
}
// Gives two component objects joined by a comma, to go inside a components array. A click runs Hit
// with `n` on the Recorder of the object named Log, so a scene using this needs such an object,
// and its buttons need different numbers for hits() to tell them apart.
std::string button(int n, bool interactable = true) {
  return R"({"type": "Image"}, {"type": "Button", "interactable": )" + std::string(interactable ? "true" : "false") +
         R"(, "onClick": [{"target": "Log", "component": "Recorder", "op": "Hit", "arg": )" + std::to_string(n) + "}]}";
}

// ---- layout

TEST_F(UiFixture, AnchorsPivotsOffsetsAndScaleLayOutInReferenceUnits) {
  load(R"([{"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform", "size": [10, 10]}], "children": [
    {"name": "Panel", "components": [{"type": "RectTransform", "anchorMin": [0.25, 0.5], "anchorMax": [0.75, 1], "size": [0, 0]}],
     "children": [
       {"name": "Corner", "components": [{"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0],
                                          "size": [100, 50], "offset": [-10, 10]}]},
       {"name": "Inset", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [-20, -20]}]},
       {"name": "Plain"}]},
    {"name": "Scaled", "scale": [0.5, 0.5, 1], "components": [{"type": "RectTransform", "size": [200, 100]}], "children": [
       {"name": "Fill", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}]},
       {"name": "Dot", "components": [)" +
       rect(0, 0, 20, 20) + R"(]}]},
    {"name": "Centre", "components": [{"type": "RectTransform"}]}]}])");
  struct Case {
    const char* path;
    Vec2 pos, size;
  };
  // The screen is 1280x720 and y grows downwards. Panel's anchors give x from 0.25 * 1280 = 320 to
  // 0.75 * 1280 = 960 and y from 360 to 720, so 640x360. Corner's pivot is its own top-right
  // corner, placed at (960, 360) + (-10, 10) = (950, 370), so its left edge is 950 - 100 = 850.
  // Inset adds its size to the stretched span, 640 - 20 = 620, and the middle pivot leaves 10 on
  // each side. Scaled is 200x100 around (640, 360), halved to 100x50, so it starts at (590, 335).
  const std::vector<Case> cases = {
      {"Canvas", {0, 0}, {1280, 720}},  // a canvas fills the screen whatever its own rect
      {"Canvas/Panel", {320, 360}, {640, 360}},
      {"Canvas/Panel/Corner", {850, 370}, {100, 50}},
      {"Canvas/Panel/Inset", {330, 370}, {620, 340}},
      {"Canvas/Panel/Plain", {320, 360}, {640, 360}},  // no rect: the parent's
      {"Canvas/Scaled", {590, 335}, {100, 50}},        // halved about its pivot
      {"Canvas/Scaled/Fill", {590, 335}, {100, 50}},
      {"Canvas/Scaled/Dot", {590, 335}, {10, 10}},  // children scale with it
      {"Canvas/Centre", {590, 310}, {100, 100}},    // the defaults: 100x100, centred
  };
  ui.layout(rt);
  for (auto& c : cases) {
    SCOPED_TRACE(c.path);
    Vec2 pos, size;
    // An assert, not an expect: without a rect the comparisons below would have nothing meaningful
    // to read, so the test stops here.
    ASSERT_TRUE(ui.rectOf(at(c.path), pos, size));
    EXPECT_NEAR(pos.x, c.pos.x, 1e-3);
    EXPECT_NEAR(pos.y, c.pos.y, 1e-3);
    EXPECT_NEAR(size.x, c.size.x, 1e-3);
    EXPECT_NEAR(size.y, c.size.y, 1e-3);
  }
  // Shrinking an element to nothing hides it from layout hits and drawing.
  at("Canvas/Panel").setLocalScale({0, 0, 0});
  ui.layout(rt);
  Vec2 pos, size;
  ASSERT_TRUE(ui.rectOf(at("Canvas/Panel/Corner"), pos, size));
  // Zero scale and inactive are told apart. Under a zero-scaled parent the child keeps its place
  // in the layout with size 0, so rectOf still succeeds; under an inactive parent it has no rect
  // at all and rectOf returns false.
  EXPECT_EQ(size, Vec2(0, 0));
  at("Canvas/Panel").setActive(false);
  ui.layout(rt);
  EXPECT_FALSE(ui.rectOf(at("Canvas/Panel/Corner"), pos, size));
}

// ---- hit testing

class HitTest : public UiFixture {
 protected:
  // Wide spans x 0 to 700 in the top row, and each hundred units of it puts something else in the
  // way: Top at 0, Hidden at 100, Icon at 200, Grey at 300, Glass at 400, Cover at 500, Ghost at
  // 600. Low and High share one place at y 200 on two canvases, and Brake stands alone at y 400.
  // The tests below pick their coordinates from this map, so moving an element changes what they
  // check.
  HitTest() {
    // Overlay is declared first but sorts on top; Later shares Base's order and wins by coming later.
    load(R"([{"name": "Log", "components": [{"type": "Recorder"}]},
      {"name": "Overlay", "components": [{"type": "Canvas", "sortOrder": 1}], "children": [
        {"name": "Top", "components": [)" +
         rect(0, 0, 100, 100) + ", " + button(10) + R"(]}]},
      {"name": "Base", "components": [{"type": "Canvas"}], "children": [
        {"name": "Wide", "components": [)" +
         rect(0, 0, 700, 100) + ", " + button(1) + R"(], "children": [
          {"name": "Label", "components": [{"type": "Text", "text": "Play"}]},
          {"name": "Icon", "components": [)" +
         rect(200, 0, 100, 100) + R"(, {"type": "Image", "icon": "Play"}]}]},
        {"name": "Hidden", "active": false, "components": [)" +
         rect(100, 0, 100, 100) + ", " + button(2) + R"(]},
        {"name": "Grey", "components": [)" +
         rect(300, 0, 100, 100) + ", " + button(3, false) + R"(]},
        {"name": "Glass", "components": [)" +
         rect(400, 0, 100, 100) + R"(, {"type": "Image", "raycastTarget": false}]},
        {"name": "Cover", "components": [)" +
         rect(500, 0, 100, 100) + R"(, {"type": "Image"}]},
        {"name": "Ghost", "components": [)" +
         rect(600, 0, 100, 100) + R"(, {"type": "CanvasGroup", "blocksRaycasts": false}],
         "children": [{"name": "B", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}, )" +
         button(4) + R"(]}]},
        {"name": "Low", "components": [)" +
         rect(0, 200, 100, 100) + ", " + button(5) + R"(]},
        {"name": "Brake", "components": [)" +
         rect(0, 400, 100, 100) + R"(, {"type": "Image"}, {"type": "PointerEvents",
          "onPointerDown": [{"target": "Log", "component": "Recorder", "op": "Hit", "arg": 100}],
          "onPointerUp": [{"target": "Log", "component": "Recorder", "op": "Hit", "arg": 101}]}]}]},
      {"name": "Later", "components": [{"type": "Canvas"}], "children": [
        {"name": "High", "components": [)" +
         rect(0, 200, 100, 100) + ", " + button(6) + R"(]}]}])");
  }
};

TEST_F(HitTest, TheTopmostElementTakesThePress) {
  struct Case {
    float x, y;
    std::vector<int> hits;
    const char* why;
  };
  // Each list holds the onClick numbers expected from one tap. An empty list stands for two
  // outcomes, a press that something took without clicking and a press that reached nothing; the
  // hitTest calls after the loop tell some of these apart.
  const std::vector<Case> cases = {
      {50, 50, {10}, "a higher sortOrder is on top"},
      {150, 50, {1}, "an inactive button does not block"},
      {250, 50, {1}, "a child image passes the press to its button"},
      {350, 50, {}, "a non-interactable button blocks and does nothing"},
      {450, 50, {1}, "an image that is no raycast target lets the press through"},
      {550, 50, {}, "a plain image covers the button below"},
      {650, 50, {1}, "a group that does not block lets its children's presses through"},
      {50, 250, {6}, "same sortOrder: the later canvas is on top"},
      {900, 50, {}, "nothing there"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Hits pile up across taps, so they are cleared to let each case be judged alone.
    hits().clear();
    tap(c.x, c.y);
    EXPECT_EQ(hits(), c.hits);
  }
  // The element is what lies under the point, and the handler is what would take the press. A
  // non-interactable button is still a handler, which is how it blocks Wide below it, while Cover
  // is found as an element with no handler.
  EXPECT_EQ(ui.hitTest(rt, {350, 50}).handler, &at("Base/Grey"));
  EXPECT_EQ(ui.hitTest(rt, {550, 50}).handler, nullptr);
  EXPECT_EQ(ui.hitTest(rt, {550, 50}).element, &at("Base/Cover"));
}

TEST_F(HitTest, AClickNeedsTheReleaseOverTheSameButton) {
  // The press starts on Icon, a child of Wide, so Wide is the button held. Down and up are both
  // queued before one frame, which must handle them in order.
  pointer(PointerEvent::Down, 250, 50);
  pointer(PointerEvent::Up, 450, 50);  // still over Wide (through the glass)
  frame();
  EXPECT_EQ(hits(), std::vector<int>{1});
  hits().clear();
  pointer(PointerEvent::Down, 250, 50);
  pointer(PointerEvent::Up, 550, 50);  // over the cover: no click
  frame();
  EXPECT_TRUE(hits().empty());
  // A button that becomes non-interactable while held does not click.
  pointer(PointerEvent::Down, 250, 50);
  frame();
  // The press was accepted in the frame before, so this shows that interactable is looked at again
  // on release. The release must still clear the pressed state, or the button would go on being
  // drawn as held.
  comp<eng::Button>("Base/Wide").interactable = false;
  pointer(PointerEvent::Up, 250, 50);
  frame();
  EXPECT_TRUE(hits().empty());
  EXPECT_FALSE(comp<eng::Button>("Base/Wide").pressed());
}

TEST_F(HitTest, PointerEventsGetTheReleaseWhereverThePointerGoes) {
  pointer(PointerEvent::Down, 50, 450);
  frame();
  EXPECT_EQ(hits(), std::vector<int>{100});
  EXPECT_TRUE(comp<eng::PointerEvents>("Base/Brake").held());
  // (900, 600) is far outside Brake, which covers x 0 to 100 and y 400 to 500. The release still
  // goes to Brake because it took the press, not because of what lies under the pointer.
  pointer(PointerEvent::Move, 900, 600);
  pointer(PointerEvent::Up, 900, 600);
  frame();
  EXPECT_EQ(hits(), (std::vector<int>{100, 101}));
  EXPECT_FALSE(comp<eng::PointerEvents>("Base/Brake").held());
  // Two fingers: one holds the brake while the other taps a button.
  hits().clear();
  // The last argument is the pointer's id. Each id keeps its own held element, so lifting finger 2
  // clicks High (6) and leaves Brake held until finger 1 goes up, which gives the order 100, 6,
  // 101.
  pointer(PointerEvent::Down, 50, 450, 1);
  pointer(PointerEvent::Down, 50, 250, 2);
  pointer(PointerEvent::Up, 50, 250, 2);
  frame();
  pointer(PointerEvent::Up, 50, 450, 1);
  frame();
  EXPECT_EQ(hits(), (std::vector<int>{100, 6, 101}));
  // Presses that reach nothing are left for the world.
  pointer(PointerEvent::Down, 900, 600);
  frame();
  // The size is asserted first because the next line reads element 0.
  ASSERT_EQ(ui.unhandledPointerEvents().size(), 1u);
  EXPECT_EQ(ui.unhandledPointerEvents()[0].pos, Vec2(900, 600));
}

// A button drawn smaller than a thumb takes the presses around it up to the
// touch size (84), where nothing else handles them.
TEST_F(UiFixture, SmallButtonsTakePressesAroundThemUpToATouchSize) {
  // Left is 40x30 at (100, 100), so its centre is (120, 115), and half of 84 on each side gives a
  // touch area of x 78 to 162 and y 73 to 157. Right's runs from x 138 to 222, so the two overlap
  // across the gap between them. Tiny's centre is (285, 145), and its area reaches x 327, well
  // into Big's drawing, which starts at 300. Big is already larger than 84 both ways.
  load(R"([{"name": "Log", "components": [{"type": "Recorder"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Panel", "components": [)" +
       rect(0, 0, 600, 300) + R"(, {"type": "Image"}], "children": [
        {"name": "Left", "components": [)" +
       rect(100, 100, 40, 30) + ", " + button(1) + R"(]},
        {"name": "Right", "components": [)" +
       rect(160, 100, 40, 30) + ", " + button(2) + R"(]},
        {"name": "Big", "components": [)" +
       rect(300, 100, 200, 100) + ", " + button(3) + R"(]},
        {"name": "Tiny", "components": [)" +
       rect(280, 140, 10, 10) + ", " + button(4) + R"(]},
        {"name": "Gone", "scale": [0, 0, 1], "components": [)" +
       rect(100, 250, 40, 30) + ", " + button(5) + R"(]}]},
      {"name": "Free", "components": [)" +
       rect(700, 100, 40, 30) + ", " + button(6) + R"(]},
      {"name": "Covered", "components": [)" +
       rect(900, 100, 40, 30) + ", " + button(7) + R"(]},
      {"name": "Shade", "components": [)" +
       rect(850, 50, 200, 60) + R"(, {"type": "Image"}]}]}])");
  struct Case {
    float x, y;
    std::vector<int> hits;
    const char* why;
  };
  // In the gap, x 145 is 5 from Left's edge and 15 from Right's, while x 156 is 16 from Left's and
  // 4 from Right's. At y 100 the point is on Covered's drawing but also on Shade, which is drawn
  // later and reaches down to y 110. At y 140 it is clear of both drawings, so the touch area
  // decides.
  const std::vector<Case> cases = {
      {120, 115, {1}, "on the drawing"},
      {120, 75, {1}, "above it, on its panel, inside the touch area (73-157)"},
      {120, 72, {}, "above the touch area"},
      {78, 115, {1}, "left of it, inside the touch area (78-162)"},
      {145, 115, {1}, "in the gap between two, nearer the left one"},
      {156, 115, {2}, "in the gap, nearer the right one"},
      {300, 145, {3}, "a bigger button's drawing wins over a small one's touch area"},
      {295, 145, {4}, "beside the tiny one, off the bigger one"},
      {120, 265, {}, "a button scaled to nothing has no touch area"},
      {720, 75, {6}, "on the free screen"},
      {920, 140, {7}, "below the shade, inside the touch area"},
      {920, 100, {}, "on the shade drawn over the button: the shade takes it"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.why);
    hits().clear();
    tap(c.x, c.y);
    EXPECT_EQ(hits(), c.hits);
  }
  // Where the press lands is where the release must come back to.
  hits().clear();
  // The press at y 75 is inside Left's touch area, but y 60 is above its top edge at 73. The area
  // serves for the release as well as the press, so a finger that slides out of it cancels the
  // click.
  pointer(PointerEvent::Down, 120, 75);
  pointer(PointerEvent::Up, 120, 60);
  frame();
  EXPECT_TRUE(hits().empty());
  // A point in the touch area, off the drawing, is reported as the button itself, both as element
  // and as handler.
  EXPECT_EQ(ui.hitTest(rt, {720, 75}).element, &at("Canvas/Free"));
  EXPECT_EQ(ui.hitTest(rt, {720, 75}).handler, &at("Canvas/Free"));
}

// ---- drawing

TEST_F(HitTest, DrawListIsBackToFrontWithPressedAndDisabledLooks) {
  // The pointer is left down over the frame so that the draw list shows Wide in its held look.
  pointer(PointerEvent::Down, 250, 50);
  frame();
  const auto& items = ui.drawList().items;
  // Items are found by exact position and size, which works because the rects tested here differ
  // in one or the other: Wide and Top share the corner (0, 0) but are 700 and 100 wide. The
  // pointer returned leads into the list itself, so it must not be used once a later frame has
  // rebuilt that list.
  auto find = [&](Vec2 pos, Vec2 size) -> const eng::DrawItem* {
    for (auto& it : items)
      if (it.kind == eng::DrawItem::Kind::Rect && it.rect.pos == pos && it.rect.size == size) return &it;
    return nullptr;
  };
  const eng::DrawItem* wide = find({0, 0}, {700, 100});
  const eng::DrawItem* grey = find({300, 0}, {100, 100});
  const eng::DrawItem* top = find({0, 0}, {100, 100});
  ASSERT_TRUE(wide && grey && top);
  EXPECT_FLOAT_EQ(wide->rect.color.r, 0.78f);  // held: darker
  EXPECT_FLOAT_EQ(grey->rect.color.r, 0.78f);  // not interactable: greyed and faded
  EXPECT_FLOAT_EQ(grey->rect.color.a, 0.5f);
  EXPECT_FLOAT_EQ(top->rect.color.r, 1.0f);
  // All three pointers lead into the same list, so comparing them compares places in the drawing
  // order.
  EXPECT_LT(wide, grey);  // later siblings drawn after
  EXPECT_LT(grey, top);   // the higher sortOrder last
  bool label = false;
  // Label has no rect of its own and takes Wide's, so its text item is 700x100.
  for (auto& it : items)
    label = label || (it.kind == eng::DrawItem::Kind::Text && it.text.text == "Play" && it.text.size == Vec2(700, 100));
  EXPECT_TRUE(label);
  pointer(PointerEvent::Up, 250, 50);
  frame();
  // The item is looked up afresh after the second frame instead of reusing `wide`, and the release
  // has brought back the full colour.
  EXPECT_FLOAT_EQ(find({0, 0}, {700, 100})->rect.color.r, 1.0f);
}

TEST_F(UiFixture, CanvasGroupAlphaFadesItsSubtree) {
  load(R"([{"name": "C", "components": [{"type": "Canvas"}], "children": [
    {"name": "Panel", "components": [{"type": "CanvasGroup", "alpha": 0.5}, {"type": "Image", "color": "#ff000080"}],
     "children": [{"name": "T", "components": [{"type": "Text", "text": "Hi"}]}]}]}])");
  frame();
  const auto& items = ui.drawList().items;
  ASSERT_EQ(items.size(), 2u);
  // The group fades the image on its own object as well as its children. The colour's last byte,
  // 80, is 128 of 255, so the alpha is 0.5 * 128 / 255, about 0.251. The text starts opaque and
  // ends at 0.5.
  EXPECT_NEAR(items[0].rect.color.a, 0.5f * 128 / 255, 1e-4);
  EXPECT_FLOAT_EQ(items[1].text.color.a, 0.5f);
  comp<eng::CanvasGroup>("C/Panel").alpha = 0;
  frame();
  EXPECT_TRUE(ui.drawList().items.empty());  // invisible items are not sent
}

// ---- fill amounts

TEST_F(UiFixture, FillAmountIsHeldWithinZeroAndOneWheneverItIsSet) {
  load(R"([{"name": "C", "components": [{"type": "Canvas"}], "children": [
    {"name": "Bar", "components": [{"type": "Image", "fillMethod": "horizontal", "fillAmount": 2.5}]},
    {"name": "Low", "components": [{"type": "Image", "fillAmount": -1}]}]}])");
  // Values from scene content are clamped too: 2.5 is read as 1 and -1 as 0.
  EXPECT_FLOAT_EQ(comp<eng::Image>("C/Bar").fillAmount, 1.0f);  // from content
  EXPECT_FLOAT_EQ(comp<eng::Image>("C/Low").fillAmount, 0.0f);
  EXPECT_EQ(comp<eng::Image>("C/Bar").fillMethod, eng::FillMethod::Horizontal);

  auto& bar = comp<eng::Image>("C/Bar");
  // The sum goes 0.3, 0.9, then 1.8 held to 1, then 1.9 held to 1, so the clamp has to act on +=
  // and not just on plain assignment.
  bar.fillAmount = 0;
  // A loading bar adds the load's progress each frame: 0.3, 0.6, 0.9, 0.9.
  for (float p : {0.3f, 0.6f, 0.9f, 0.9f}) bar.fillAmount += p;
  EXPECT_FLOAT_EQ(bar.fillAmount, 1.0f);
  // NaN is listed because it compares false with both limits, so a clamp made of simple
  // comparisons could let it through. Here it must become 0.
  const std::vector<std::pair<float, float>> cases = {{0.25f, 0.25f}, {-0.1f, 0}, {1.0001f, 1}, {NAN, 0}, {INFINITY, 1}};
  for (auto [in, out] : cases) {
    bar.fillAmount = in;
    EXPECT_FLOAT_EQ(bar.fillAmount, out) << in;
  }
  // The console has several ways in, the short word `fill`, a `set` or `get` with it, and the
  // Component.field path. Reading back 1 after 7 and 0 after -3 shows that each write went through
  // the same clamp.
  EXPECT_EQ(cmd("set C/Bar fill 7"), "ok\n");
  EXPECT_EQ(cmd("fill C/Bar"), "1\nok\n");
  EXPECT_EQ(cmd("set C/Bar Image.fillAmount -3"), "ok\n");  // the core's field path clamps too
  EXPECT_EQ(cmd("get C/Bar fill"), "0\nok\n");
  frame();
  // Both images now have a fill amount of 0 and are still in the list, unlike items faded to alpha
  // 0, which are dropped.
  ASSERT_EQ(ui.drawList().items.size(), 2u);
  EXPECT_EQ(ui.drawList().items[0].rect.fill, eng::FillMethod::Horizontal);
  EXPECT_FLOAT_EQ(ui.drawList().items[0].rect.fillAmount, 0.0f);
}

TEST_F(UiFixture, BadEnumNamesFailTheLoadWithTheChoices) {
  // FAIL records the failure and returns from the test, so it does not pass through the catch
  // below.
  try {
    load(R"([{"name": "C", "components": [{"type": "Image", "icon": "Padlock"}]}])");
    FAIL() << "loaded";
  } catch (const std::exception& e) {
    std::string w = e.what();
    EXPECT_NE(w.find("Padlock"), std::string::npos) << w;
    // "Padlock" has a small l, so finding "Lock" with a capital shows that the message lists the
    // valid names and does not merely repeat the bad one.
    EXPECT_NE(w.find("Lock"), std::string::npos) << w;
  }
}

// ---- console

TEST_F(HitTest, ConsoleClickDownUpAndWords) {
  // The click names its button and skips hit testing: the middle of Wide, (350, 50), lies under
  // Grey, yet Wide fires. It also acts at once, with no frame() before the hits are read.
  EXPECT_EQ(cmd("click Base/Wide"), "ok\n");
  EXPECT_EQ(hits(), std::vector<int>{1});
  struct Bad {
    const char* line;
    const char* says;
  };
  for (const Bad& b : std::vector<Bad>{{"click Base/Grey", "not interactable"},
                                       {"click Base/Hidden", "inactive"},
                                       {"click Base/Cover", "no Button"},
                                       {"click Nowhere", ""},
                                       {"down Base/Cover", "no PointerEvents or Button"},
                                       {"up Base/Wide", "not held"}}) {
    std::string out = cmd(b.line);
    // rfind with position 0 matches at the very start only, so this asks whether the answer begins
    // with "error:".
    EXPECT_EQ(out.rfind("error:", 0), 0u) << b.line << ": " << out;
    EXPECT_NE(out.find(b.says), std::string::npos) << b.line << ": " << out;
  }
  // Still the single hit from the first click: none of the refused commands reached a button.
  EXPECT_EQ(hits(), std::vector<int>{1});

  hits().clear();
  // On Brake, down and up run its two events, 100 and 101. On Wide the same pair makes one click,
  // so a single 1 follows, and the button reads as pressed in between.
  EXPECT_EQ(cmd("down Base/Brake"), "ok\n");
  EXPECT_EQ(cmd("up Base/Brake"), "ok\n");
  EXPECT_EQ(cmd("down Base/Wide"), "ok\n");
  EXPECT_TRUE(comp<eng::Button>("Base/Wide").pressed());
  EXPECT_EQ(cmd("up Base/Wide"), "ok\n");
  EXPECT_EQ(hits(), (std::vector<int>{100, 101, 1}));

  EXPECT_EQ(cmd("text Base/Wide"), "Play\nok\n");  // the label in its children
  EXPECT_EQ(cmd("set Base/Wide/Label text Go"), "ok\n");
  EXPECT_EQ(cmd("get Base/Wide text"), "Go\nok\n");
  EXPECT_EQ(cmd("interactable Base/Grey"), "false\nok\n");
  EXPECT_EQ(cmd("set Base/Grey interactable true"), "ok\n");
  // Grey was refused earlier in this test and now clicks, so setting the word through the console
  // changes the button's real state.
  EXPECT_EQ(cmd("click Base/Grey"), "ok\n");
  EXPECT_EQ(cmd("get Base/Wide/Icon icon"), "Play\nok\n");
  EXPECT_EQ(cmd("set Base/Wide/Icon icon Lock"), "ok\n");
  EXPECT_EQ(comp<eng::Image>("Base/Wide/Icon").icon, eng::Icon::Lock);
  EXPECT_EQ(cmd("set Base/Wide/Icon icon Padlock").rfind("error:", 0), 0u);
  EXPECT_EQ(cmd("get Base/Cover interactable").rfind("error:", 0), 0u);
}

// `rect` is where a real click must land: the browser test clicks there.
TEST_F(HitTest, ConsoleRectIsWhereThePointerFindsTheElement) {
  EXPECT_EQ(cmd("rect Base/Grey"), "300 0 100 100\nok\n");
  // (350, 50) is the middle of the rect printed above, 300 + 100 / 2 and 0 + 100 / 2, so the two
  // commands agree on where Grey is.
  EXPECT_EQ(cmd("hit 350 50"), "element Base/Grey\nhandler Base/Grey\nok\n");
  for (const char* bad : {"rect Base/Hidden", "rect Nowhere", "rect", "rect Base/Grey extra"})
    EXPECT_EQ(cmd(bad).rfind("error:", 0), 0u) << bad;
}

TEST_F(HitTest, ConsolePointerCommandsGoThroughHitTesting) {
  EXPECT_EQ(cmd("hit 350 50"), "element Base/Grey\nhandler Base/Grey\nok\n");
  EXPECT_EQ(cmd("hit 550 50"), "element Base/Cover\nhandler -\nok\n");
  EXPECT_EQ(cmd("tap 50 250"), "ok\n");
  EXPECT_TRUE(hits().empty());  // routed at the next frame
  frame();
  EXPECT_EQ(hits(), std::vector<int>{6});
  // This tap waits in the queue and is routed by the same frame as the pointer press below it. The
  // final list shows that it added nothing.
  EXPECT_EQ(cmd("tap 550 50"), "ok\n");  // covered: nothing
  EXPECT_EQ(cmd("pointer down 50 450 3"), "ok\n");
  frame();
  // Id 3 ties this release to the press on Brake, so 101 is recorded although (900, 700) is
  // nowhere near it.
  EXPECT_EQ(cmd("pointer up 900 700 3"), "ok\n");
  frame();
  EXPECT_EQ(hits(), (std::vector<int>{6, 100, 101}));
  // "nan" is in the list because common number parsers accept it as a value, so it needs refusing
  // on its own account.
  for (const char* bad : {"tap 1", "tap x 2", "tap nan 2", "pointer sideways 1 2", "hit 1"})
    EXPECT_EQ(cmd(bad).rfind("error:", 0), 0u) << bad;
}

}  // namespace

// ---- the list of active canvases

namespace {

// Runs one change to the scene inside the next frame's every-frame calls.
class DuringFrame : public eng::Component {
 public:
  // Empty when nothing is waiting; update then does nothing.
  std::function<void()> change;
  // The change is taken out of the member before it runs, so it happens in one frame only, even if
  // it throws.
  void update() override {
    if (auto f = std::exchange(change, nullptr)) f();
  }
};

// The canvases laid out by the last frame, as layers from back to front.
std::vector<std::string> layers(const eng::UiSystem& ui) {
  // A node whose canvasRoot is its own index is the root of a layer. Nodes inside a canvas, nested
  // canvases among them, carry the index of the outer root and are left out.
  std::vector<std::string> out;
  const auto& nodes = ui.layoutNodes();
  for (size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].canvasRoot == static_cast<int>(i)) out.push_back(nodes[i].object->name);
  return out;
}

}  // namespace

// A canvas switched on, off, disabled or destroyed in the middle of a frame
// is laid out by that frame's end exactly when it is active; layers keep
// sortOrder then scene order, whatever order they became active in; a canvas
// inside another is part of the outer one, never a layer of its own.
TEST_F(UiFixture, CanvasesAreLaidOutExactlyWhileActive) {
  // Inner's sortOrder of 9 is above Top's 2, so if it were wrongly made a layer it would show up
  // as the last name in the list.
  load(R"([
    {"name": "Back", "active": false, "components": [{"type": "Canvas"}],
     "children": [{"name": "Inner", "active": false, "components": [{"type": "Canvas", "sortOrder": 9}, )" +
       rect(0, 0, 10, 10) + R"(]}]},
    {"name": "Holder", "active": false, "children": [{"name": "Front", "components": [{"type": "Canvas"}]}]},
    {"name": "Top", "components": [{"type": "Canvas", "sortOrder": 2}]}])");
  auto& driver = rt.createObject("Driver").addComponent<DuringFrame>();
  frame();
  EXPECT_EQ(layers(ui), (std::vector<std::string>{"Top"}));

  // The steps build on each other, each starting from the scene the one before left behind, so
  // adding, removing or moving one changes what the later ones should expect.
  struct Step {
    const char* what;
    std::function<void()> change;
    std::vector<std::string> want;
  } steps[] = {
      {"a parent switched on", [&] { at("Holder").setActive(true); }, {"Front", "Top"}},
      {"switched on before it in scene order", [&] { at("Back").setActive(true); }, {"Back", "Front", "Top"}},
      {"a canvas inside another", [&] { at("Back/Inner").setActive(true); }, {"Back", "Front", "Top"}},
      {"disabled", [&] { comp<eng::Canvas>("Holder/Front").setEnabled(false); }, {"Back", "Top"}},
      {"enabled again", [&] { comp<eng::Canvas>("Holder/Front").setEnabled(true); }, {"Back", "Front", "Top"}},
      {"switched off", [&] { at("Back").setActive(false); }, {"Front", "Top"}},
      {"its parent switched off", [&] { at("Holder").setActive(false); }, {"Top"}},
      {"on and off in one frame",
       [&] {
         // After this step Holder stays on and Front stays off. The step that destroys Front's
         // canvas depends on that, as it only has to switch Front on again.
         at("Holder").setActive(true);
         at("Holder/Front").setActive(false);
       },
       {"Top"}},
      {"destroyed", [&] { rt.destroy(at("Top")); }, {}},
      {"its canvas destroyed, the object kept",
       [&] {
         at("Holder/Front").setActive(true);
         rt.destroy(comp<eng::Canvas>("Holder/Front"));
       },
       {}},
      {"created in a frame", [&] { rt.createObject("New").addComponent<eng::Canvas>(); }, {"New"}},
  };
  for (auto& s : steps) {
    driver.change = s.change;
    frame();
    EXPECT_EQ(layers(ui), s.want) << s.what;
    // takeNew hands over only lines not yet taken, so a message is blamed on the step that caused
    // it.
    for (auto& line : rt.log().takeNew()) ADD_FAILURE() << s.what << ": " << line;  // the change itself ran
  }
  // The inner canvas is laid out as an element of the outer one.
  at("Back").setActive(true);
  frame();
  eng::Vec2 pos, size;
  // Back was the only thing switched on here: Inner has been active in itself since the third step
  // and follows its parent.
  EXPECT_TRUE(ui.rectOf(at("Back/Inner"), pos, size));
  EXPECT_EQ(size, eng::Vec2(10, 10));
}
