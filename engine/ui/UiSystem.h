// The UI system: lays out the active canvases each frame, routes pointer
// presses to the topmost element under the pointer, and fills the draw list
// that the renderer draws.
//
// Hit testing. Elements are tested front to back in draw order: canvases by
// sortOrder (higher on top), then scene order (later on top); inside a
// canvas, children over their parents and later siblings over earlier ones.
// The first element under the pointer that stops it (an image or text with
// raycastTarget, a button, a scrollbar or a PointerEvents) takes the press,
// and the press goes to the nearest object at or above it that carries a
// Button, Scrollbar or PointerEvents. A non-interactable button still takes
// the press and does nothing with it, so it blocks what lies below, as a
// greyed button on a real screen does. Presses that reach no element are kept
// in unhandledPointerEvents() for the world (cameras). A press on the free
// part of the screen drags the view: its moves, until it is let go, are
// added to the input's lookDrag, each pointer on its own (one finger turns
// the camera while another holds a pedal).
//
// A button (or PointerEvents) drawn smaller than a thumb's tip (kTouchSize)
// also takes the presses just around it: where the first element under the pointer handles
// nothing (a panel, a dialog's shade, the free screen), the nearest button
// drawn over it whose touch area holds the pointer gets the press.
//
// Buttons click when released over the same button. PointerEvents get down
// at the press and up at the release, wherever the pointer is let go.
// Scrollbars follow the pointer while held: pressing the handle keeps the
// grab point, pressing the bar elsewhere centres the handle on the pointer.
#pragma once
#include <map>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/System.h"
#include "engine/ui/UiDrawList.h"

namespace eng {

class Object;
class Runtime;
class Button;
class Canvas;
class Image;
class Text;
class Scrollbar;
class PointerEvents;
struct PointerEvent;

// One laid-out element, in reference units on the screen.
struct UiNode {
  Object* object = nullptr;
  Vec2 pos{0, 0};  // top-left
  Vec2 size{0, 0};
  Vec2 scale{1, 1};    // accumulated local scale (text size follows it)
  float rotation = 0;  // degrees, accumulated local z rotation (drawing only)
  float alpha = 1;     // product of the enclosing canvas groups' alpha
  bool groupInteractable = true;
  bool stopsPointer = false;
  int canvasRoot = 0;  // index of the canvas's root node
  Image* image = nullptr;
  Text* text = nullptr;
  Button* button = nullptr;
  bool pressable = false;  // an enabled Button or PointerEvents: it has a touch area
  bool contains(Vec2 p) const {
    return size.x > 0 && size.y > 0 && p.x >= pos.x && p.y >= pos.y && p.x < pos.x + size.x && p.y < pos.y + size.y;
  }
  // The rect grown about its middle to at least kTouchSize a side.
  bool touchContains(Vec2 p) const;
};

class UiSystem : public System {
 public:
  static constexpr float refWidth = 1280, refHeight = 720;
  // The smallest side of a button's touch area, in reference units: a
  // thumb's tip (about 44 CSS px, 7 mm) on a phone held sideways, whose
  // 390 px of height are the frame's 720. A button drawn smaller takes the
  // presses around it up to this size, where nothing else that handles
  // presses is drawn (between two such buttons the nearer one wins). The
  // same holds for a PointerEvents (a held control); a Scrollbar takes
  // presses on its drawing only.
  static constexpr float kTouchSize = 84;

  void frameBegin(Runtime& rt) override;  // consumes and routes the pointer events
  void frameEnd(Runtime& rt) override;    // rebuilds the draw list
  void sceneUnloading(Runtime& rt) override;

  const DrawList& drawList() const { return draw_; }
  // Pointer events of this frame that reached no element.
  const std::vector<PointerEvent>& unhandledPointerEvents() const { return unhandled_; }

  // Lays out every active canvas now; the nodes are back to front.
  const std::vector<UiNode>& layout(Runtime& rt);
  // The latest layout's nodes, back to front (without laying out again).
  const std::vector<UiNode>& layoutNodes() const { return nodes_; }
  // The latest layout's rect of o; false when o was not laid out.
  bool rectOf(const Object& o, Vec2& pos, Vec2& size) const;
  struct Hit {
    Object* element = nullptr;  // the element that stopped the pointer
    Object* handler = nullptr;  // the object that gets the press (may be null)
  };
  // Lays out and finds what a press at p (reference units) reaches.
  Hit hitTest(Runtime& rt, Vec2 p);
  // Routes one pointer event now (frameBegin does this for the input's events).
  void handlePointer(Runtime& rt, const PointerEvent& e);
  void buildDrawList(Runtime& rt);

  // Kept by each canvas as it becomes active and inactive (enabled, object
  // switched on or off, created, destroyed).
  void canvasActivated(Canvas& c);
  void canvasDeactivated(Canvas& c);
  const std::vector<Canvas*>& activeCanvases() const { return canvases_; }

 private:
  struct Press {
    Ref<Object> handler;
    Ref<Button> button;
    Ref<PointerEvents> pointer;
    Ref<Scrollbar> bar;
    float grab = 0;  // pointer's distance from the handle centre, along the bar
  };
  void layoutCanvas(Object& root);
  void layoutChildren(Object& o, size_t parentNode, Vec2 lrPos, Vec2 lrSize, Vec2 xs, Vec2 xt);
  void addNode(Object& o, const UiNode* parent, Vec2 lrPos, Vec2 lrSize, Vec2 pivotPt, Vec2 xs, Vec2 xt, int canvasRoot,
               Vec2& outXs, Vec2& outXt);
  Hit findHit(Vec2 p) const;
  bool barTrack(const Scrollbar& sb, Vec2& pos, Vec2& size) const;
  float barAlong(const Scrollbar& sb, Vec2 p, Vec2 tpos, Vec2 tsize) const;
  void dragBar(Scrollbar& sb, Vec2 p, float grab);

  std::vector<Canvas*> canvases_;  // active canvases, in no particular order
  std::vector<UiNode> nodes_;
  std::vector<PointerEvent> unhandled_;
  std::map<int, Press> presses_;
  std::map<int, Vec2> viewDrags_;  // pointers pressed on the free screen: where each was last
  DrawList draw_;
};

}  // namespace eng
