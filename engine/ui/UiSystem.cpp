/*
 * Lays out the active canvases, routes pointer events through them and builds the draw list.
 * layout() flattens the object trees into nodes_ in paint order, parents before children and lower
 * canvases first; hit testing walks that list backwards and drawing walks it forwards.
 * frameBegin() handles the queued events, keeping one press per pointer id from Down to release,
 * and frameEnd() lays out again and draws. Nodes hold bare pointers and do not outlive changes to
 * the scene, so hit tests and drawing start from a fresh layout, while presses, which last over
 * frames, use Ref.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <typeinfo>

#include "engine/core/Input.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Text.h"

namespace eng {

namespace {

// What an element hands down to its children.
struct Frame {
  Vec2 lrPos, lrSize;       // the parent's rect before any scaling
  Vec2 pivotPt;             // the parent's pivot, same frame
  Vec2 xs{1, 1}, xt{0, 0};  // unscaled canvas space -> screen: p * xs + xt
  float alpha = 1;
  bool interactable = true;
  bool blocks = true;
  float rotation = 0;
  // Stays 0 during the walk; layout() writes the real index once the canvases are joined into one
  // list.
  int canvasRoot = 0;
};

template <class T>
T* enabledComponent(const Object& o) {
  T* c = o.getComponent<T>();
  return c && c->enabled() ? c : nullptr;
}

// Must name the same types that set Parts::handler, or an element could stop the pointer as a
// handler and then not be found as one.
bool handles(const Object& o) {
  return enabledComponent<Button>(o) || enabledComponent<Scrollbar>(o) || enabledComponent<PointerEvents>(o);
}

// The UI components of one object, found in one pass over its components
// (the layout runs every frame over every element).
struct Parts {
  RectTransform* rect = nullptr;
  CanvasGroup* group = nullptr;
  Image* image = nullptr;
  Text* text = nullptr;
  Scrollbar* bar = nullptr;
  Button* button = nullptr;
  bool pointer = false;  // an enabled PointerEvents
  // Set by an enabled Scrollbar, Button or PointerEvents; such an element stops the pointer even
  // with no raycastTarget on it.
  bool handler = false;
};

// True means the component is exactly a T and is dealt with, even when the slot was already
// filled: the first of several wins and the others are dropped. The exact match is what makes the
// static_cast valid.
template <class T>
bool take(Component* c, const std::type_info& t, T*& slot) {
  // Identity of the type_info (or its name) only: no string compare. A miss
  // falls back to dynamic_cast below, so this is only a shortcut.
  if (&t != &typeid(T) && t.name() != typeid(T).name()) return false;
  if (!slot) slot = static_cast<T*>(c);
  return true;
}

Parts partsOf(const Object& o) {
  Parts p;
  for (auto& up : o.components()) {
    Component* c = up.get();
    if (c->destroyed()) continue;
    const std::type_info& t = typeid(*c);
    // Tested before the enabled check, so a disabled RectTransform still places its element.
    if (take(c, t, p.rect)) continue;
    if (!c->enabled()) continue;
    // Fresh for each component, so it is non-null below only if this very component is a
    // PointerEvents.
    PointerEvents* pointer = nullptr;
    // Exact types first (cheap); then subclasses of the UI types.
    if (take(c, t, p.image) || take(c, t, p.text) || take(c, t, p.group)) continue;
    if (take(c, t, p.bar) || take(c, t, p.button) || take(c, t, pointer)) {
      p.handler = true;
      p.pointer = p.pointer || pointer;
      continue;
    }
    if (auto* r = dynamic_cast<RectTransform*>(c)) {
      if (!p.rect) p.rect = r;
    } else if (auto* g = dynamic_cast<CanvasGroup*>(c)) {
      if (!p.group) p.group = g;
    } else if (auto* i = dynamic_cast<Image*>(c)) {
      if (!p.image) p.image = i;
    } else if (auto* x = dynamic_cast<Text*>(c)) {
      if (!p.text) p.text = x;
    } else if (auto* sb = dynamic_cast<Scrollbar*>(c)) {
      if (!p.bar) p.bar = sb;
      p.handler = true;
    } else if (auto* b = dynamic_cast<Button*>(c)) {
      if (!p.button) p.button = b;
      p.handler = true;
    } else if (dynamic_cast<PointerEvents*>(c)) {
      p.handler = true;
      p.pointer = true;
    }
  }
  return p;
}

// Brings an angle into -180 up to but not including 180: 270 becomes -90, 180 becomes -180 and
// -190 becomes 170.
float wrapDegrees(float d) {
  d = std::fmod(d, 360.0f);
  if (d >= 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}

// Adds the node of o, then its subtree, so children come later in the list and are drawn over
// their parent, and later siblings over earlier ones. An inactive object leaves out its whole
// subtree.
void visit(Object& o, const Frame& p, std::vector<UiNode>& out) {
  if (!o.activeSelf() || o.destroyed()) return;
  const Parts parts = partsOf(o);
  Vec2 pos, size, pivotPt;
  if (RectTransform* r = parts.rect) {
    // In a 1280x720 parent, anchors (1,0)-(1,0), pivot (1,0), size (100,50) and offset (-20,20)
    // give a pivot point of (1260,20) and a top-left of (1160,20).
    Vec2 aMin = p.lrPos + r->anchorMin * p.lrSize;
    Vec2 aMax = p.lrPos + r->anchorMax * p.lrSize;
    size = (aMax - aMin) + r->size;
    pivotPt = aMin + (aMax - aMin) * r->pivot + r->offset;
    pos = pivotPt - r->pivot * size;
  } else {
    // The parent's pivot is taken along with its rect, so this object's own scale works about the
    // same point.
    pos = p.lrPos;
    size = p.lrSize;
    pivotPt = p.pivotPt;
  }
  Vec3 s3 = o.localScale();
  Vec2 sc(s3.x, s3.y);
  Frame f;
  f.lrPos = pos;
  f.lrSize = size;
  f.pivotPt = pivotPt;
  // Scales about the pivot while rects stay unscaled. With scale 2 and the pivot at 100 under an
  // unscaled parent, xs is 2 and xt is -100: 100 stays at 100 and 150 moves to 200.
  f.xs = sc * p.xs;
  f.xt = p.xt + p.xs * pivotPt * (Vec2(1, 1) - sc);
  f.alpha = p.alpha;
  f.interactable = p.interactable;
  f.blocks = p.blocks;
  f.canvasRoot = p.canvasRoot;
  f.rotation = p.rotation;
  // Turns of less than about 0.16 degrees count as none, which spares upright elements the Euler
  // conversion. Rotation is only passed on for drawing; rects and hit areas stay axis-aligned.
  if (std::abs(o.localRotation().w) < 0.999999f) f.rotation = wrapDegrees(p.rotation + o.localEulerAngles().z);
  if (CanvasGroup* g = parts.group) {
    // Applied before the node is built, so a group also affects its own element. Alphas multiply
    // (0.5 inside 0.5 gives 0.25), and an inner group cannot switch back on what an outer one
    // switched off.
    f.alpha *= g->alpha;
    f.interactable = f.interactable && g->interactable;
    f.blocks = f.blocks && g->blocksRaycasts;
  }

  UiNode n;
  n.object = &o;
  // A negative scale swaps the two corners; min and abs keep the position top-left and the size
  // positive.
  Vec2 a = pos * f.xs + f.xt, b = (pos + size) * f.xs + f.xt;
  n.pos = glm::min(a, b);
  n.size = glm::abs(b - a);
  n.scale = glm::abs(f.xs);
  n.rotation = f.rotation;
  n.alpha = f.alpha;
  n.groupInteractable = f.interactable;
  n.canvasRoot = f.canvasRoot;
  n.image = parts.image;
  n.text = parts.text;
  n.button = parts.button;
  // Scrollbars are left out: only buttons and PointerEvents get the enlarged touch area in
  // findHit().
  n.pressable = parts.button || parts.pointer;
  bool stops = parts.handler || (n.image && n.image->raycastTarget) || (n.text && n.text->raycastTarget);
  n.stopsPointer = stops && f.blocks;
  if (parts.bar) parts.bar->updateHandle();  // before the handle is laid out
  out.push_back(n);

  for (auto& ch : o.children()) visit(*ch, f, out);
}

}  // namespace

// ---- layout

void UiSystem::canvasActivated(Canvas& c) {
  // A second activation adds nothing, so a canvas is not laid out twice.
  if (std::find(canvases_.begin(), canvases_.end(), &c) == canvases_.end()) canvases_.push_back(&c);
}

// The list holds bare pointers that layout() follows, so a canvas has to be removed before it is
// freed.
void UiSystem::canvasDeactivated(Canvas& c) {
  canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), &c), canvases_.end());
}

namespace {

Canvas* firstCanvas(const Object& o) {
  for (auto& up : o.components())
    if (!up->destroyed())
      if (auto* c = dynamic_cast<Canvas*>(up.get())) return c;
  return nullptr;
}

// Where an object stands in scene order: its index among the roots, then
// among its siblings at each level down.
std::vector<int> sceneOrder(Runtime& rt, const Object& o) {
  // Collected from the object upwards, then reversed: the third child of the second child of the
  // first root gives {0, 1, 2}. Vectors compare element by element, so sorting these keys gives
  // scene order.
  std::vector<int> key;
  const Object* top = &o;
  for (; top->parent(); top = top->parent()) key.push_back(top->siblingIndex());
  const auto& roots = rt.roots();
  int r = 0;
  while (r < static_cast<int>(roots.size()) && roots[static_cast<size_t>(r)].get() != top) ++r;
  key.push_back(r);
  std::reverse(key.begin(), key.end());
  return key;
}

}  // namespace

// The returned list is nodes_ itself, which the next call refills.
const std::vector<UiNode>& UiSystem::layout(Runtime& rt) {
  struct Layer {
    int sortOrder;
    std::vector<UiNode> nodes;
  };
  // The outermost active canvases in scene order: a canvas inside another
  // (enabled or not) is an ordinary element of the outer one, and only the
  // first canvas of an object counts.
  std::vector<std::pair<std::vector<int>, Canvas*>> outer;
  for (Canvas* c : canvases_) {
    Object& o = c->object();
    if (c->destroyed() || !c->enabled() || !o.activeInHierarchy() || firstCanvas(o) != c) continue;
    bool nested = false;
    for (const Object* p = o.parent(); p && !nested; p = p->parent()) nested = firstCanvas(*p) != nullptr;
    if (!nested) outer.emplace_back(sceneOrder(rt, o), c);
  }
  std::sort(outer.begin(), outer.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Layer> layers;
  layers.reserve(outer.size());
  for (auto& [key, c] : outer) {
    Object& o = c->object();
    Layer l;
    l.sortOrder = c->sortOrder;
    Frame root;
    root.lrPos = {0, 0};
    root.lrSize = {refWidth, refHeight};
    root.pivotPt = root.lrSize * 0.5f;
    // The canvas itself fills the screen whatever its own rect and scale.
    UiNode n;
    n.object = &o;
    n.pos = root.lrPos;
    n.size = root.lrSize;
    // The canvas does not go through visit(), so its own group and components are read here, and
    // its group is handed to the children in the root frame.
    if (auto* g = enabledComponent<CanvasGroup>(o)) {
      root.alpha = g->alpha;
      root.interactable = g->interactable;
      root.blocks = g->blocksRaycasts;
    }
    n.alpha = root.alpha;
    n.groupInteractable = root.interactable;
    n.image = enabledComponent<Image>(o);
    n.text = enabledComponent<Text>(o);
    n.button = enabledComponent<Button>(o);
    n.pressable = n.button || enabledComponent<PointerEvents>(o);
    n.stopsPointer = root.blocks && (handles(o) || (n.image && n.image->raycastTarget) || (n.text && n.text->raycastTarget));
    l.nodes.push_back(n);
    for (auto& ch : o.children()) visit(*ch, root, l.nodes);
    layers.push_back(std::move(l));
  }
  // Being stable, the sort keeps scene order among equals: canvases with orders 0, 5, 0 are drawn
  // first, third, second.
  std::stable_sort(layers.begin(), layers.end(), [](const Layer& a, const Layer& b) { return a.sortOrder < b.sortOrder; });

  nodes_.clear();
  for (auto& l : layers) {
    // Each layer starts with its canvas, so this index leads from any node to the canvas where
    // findHit() stops climbing.
    int base = static_cast<int>(nodes_.size());
    for (auto& n : l.nodes) {
      n.canvasRoot = base;
      nodes_.push_back(n);
    }
  }
  return nodes_;
}

// A side shorter than kTouchSize is widened to it about the centre, a longer one keeps its length.
// The far edges are excluded, and an element with no area is never touched.
bool UiNode::touchContains(Vec2 p) const {
  if (size.x <= 0 || size.y <= 0) return false;
  const Vec2 half = glm::max(size, Vec2(UiSystem::kTouchSize)) * 0.5f, mid = pos + size * 0.5f;
  return p.x >= mid.x - half.x && p.y >= mid.y - half.y && p.x < mid.x + half.x && p.y < mid.y + half.y;
}

// Answers from the latest layout; when the object has no node there, pos and size are left as they
// were.
bool UiSystem::rectOf(const Object& o, Vec2& pos, Vec2& size) const {
  for (auto& n : nodes_)
    if (n.object == &o) {
      pos = n.pos;
      size = n.size;
      return true;
    }
  return false;
}

// ---- hit testing

UiSystem::Hit UiSystem::findHit(Vec2 p) const {
  Hit h;
  size_t top = 0;  // nodes from here up are drawn over the element found
  for (size_t i = nodes_.size(); i-- > 0;) {
    const UiNode& n = nodes_[i];
    if (!n.stopsPointer || !n.contains(p) || n.object->destroyed()) continue;
    h.element = n.object;
    top = i + 1;
    const Object* root = nodes_[static_cast<size_t>(n.canvasRoot)].object;
    // A label or icon passes the press up to the nearest handler above it. The canvas is tested
    // before the climb ends, so it can be the handler itself.
    for (Object* o = n.object; o; o = o->parent()) {
      if (handles(*o)) {
        h.handler = o;
        break;
      }
      if (o == root) break;
    }
    break;
  }
  if (h.handler) return h;
  // Beside a small button, on its panel or on the free screen: the nearest
  // button (or PointerEvents) whose touch area holds p and that is drawn
  // over what p found.
  float best = 0;
  for (size_t i = nodes_.size(); i-- > top;) {
    const UiNode& n = nodes_[i];
    if (!n.pressable || !n.stopsPointer || n.object->destroyed() || !n.touchContains(p)) continue;
    // How far p lies outside the drawn rect on each axis, 0 when within it: for a button spanning
    // x 100 to 140, p.x of 150 gives 10.
    const Vec2 outside = glm::max(glm::max(n.pos - p, p - (n.pos + n.size)), Vec2(0, 0));
    const float d = glm::length(outside);
    if (h.handler && d >= best) continue;  // the later of two as near wins: it is drawn on top
    h.element = h.handler = n.object;
    best = d;
  }
  return h;
}

UiSystem::Hit UiSystem::hitTest(Runtime& rt, Vec2 p) {
  layout(rt);
  return findHit(p);
}

// ---- scrollbar dragging

bool UiSystem::barTrack(const Scrollbar& sb, Vec2& pos, Vec2& size) const {
  // The handle's anchors are fractions of its parent's rect, so that rect is the track; the bar's
  // own rect serves when there is no handle or its parent was not laid out.
  if (Object* h = sb.handle.raw(); h && h->parent() && rectOf(*h->parent(), pos, size)) return true;
  return rectOf(sb.object(), pos, size);
}

// Distance of p from the start of the bar, along its direction.
float UiSystem::barAlong(const Scrollbar& sb, Vec2 p, Vec2 tpos, Vec2 tsize) const {
  switch (sb.direction) {
    case Scrollbar::RightToLeft: return tpos.x + tsize.x - p.x;
    case Scrollbar::BottomToTop: return tpos.y + tsize.y - p.y;
    case Scrollbar::TopToBottom: return p.y - tpos.y;
    default: return p.x - tpos.x;
  }
}

// On a bar 200 long with size 0.2 the handle is 40 and its travel 160, so a pointer 100 along with
// no grab sets (100 - 20) / 160 = 0.5. Positions past the ends are clamped by setValue(). That
// call runs handlers, so callers use neither the bar nor the nodes afterwards.
void UiSystem::dragBar(Scrollbar& sb, Vec2 p, float grab) {
  Vec2 tpos, tsize;
  if (!barTrack(sb, tpos, tsize)) return;
  bool vertical = sb.direction == Scrollbar::BottomToTop || sb.direction == Scrollbar::TopToBottom;
  float len = vertical ? tsize.y : tsize.x;
  float handleLen = sb.size * len;
  float travel = len - handleLen;
  // A handle as long as its track cannot move, and dividing by its travel would be a division by
  // zero.
  if (travel <= 0) return;
  float along = barAlong(sb, p, tpos, tsize);
  sb.setValue((along - grab - handleLen * 0.5f) / travel);
}

// ---- pointer routing

void UiSystem::handlePointer(Runtime& rt, const PointerEvent& e) {
  auto it = presses_.find(e.id);
  if (e.type == PointerEvent::Move) {
    if (it == presses_.end()) {
      unhandled_.push_back(e);
      // Only a pointer that went down on no element has an entry here. It keeps the last position,
      // so each move adds just its own step: from 100 to 110 and then 125 adds 10 and 15.
      if (auto d = viewDrags_.find(e.id); d != viewDrags_.end()) {
        rt.input().lookDrag += e.pos - d->second;
        d->second = e.pos;
      }
      return;
    }
    if (Scrollbar* sb = it->second.bar.raw(); sb && sb->isActiveAndEnabled()) {
      layout(rt);
      dragBar(*sb, e.pos, it->second.grab);
    }
    return;
  }

  if (e.type == PointerEvent::Down) {
    if (it != presses_.end()) presses_.erase(it);  // a lost release: start over
    viewDrags_.erase(e.id);
    Hit h = hitTest(rt, e.pos);
    if (!h.element) {
      unhandled_.push_back(e);
      viewDrags_[e.id] = e.pos;
      return;
    }
    if (!h.handler) return;  // covered by a plain image: swallowed
    // The group state comes from the handler's node, since the Scrollbar's own flag says nothing
    // of the groups above it.
    bool groupOk = true;
    for (auto& n : nodes_)
      if (n.object == h.handler) groupOk = n.groupInteractable;
    Press pr;
    pr.handler = Ref<Object>(h.handler);
    auto life = h.handler->lifeToken();
    if (auto* b = enabledComponent<Button>(*h.handler); b && b->effectiveInteractable()) {
      b->setPressed(true);
      pr.button = Ref<Button>(b);
    }
    if (auto* sb = enabledComponent<Scrollbar>(*h.handler); sb && sb->interactable && groupOk) {
      pr.bar = Ref<Scrollbar>(sb);
      Vec2 tpos, tsize;
      if (barTrack(*sb, tpos, tsize)) {
        bool vertical = sb->direction == Scrollbar::BottomToTop || sb->direction == Scrollbar::TopToBottom;
        float len = vertical ? tsize.y : tsize.x;
        float handleLen = sb->size * len;
        // The grab keeps the handle from jumping to the pointer. With length 200, handle 40 and
        // value 0.5 the centre is 100: a press at 110 stores 10 and leaves the value at 0.5, while
        // one at 150 misses the handle, stores 0 and moves the value to 0.8125.
        float centre = sb->value() * (len - handleLen) + handleLen * 0.5f;
        float along = barAlong(*sb, e.pos, tpos, tsize);
        pr.grab = std::abs(along - centre) <= handleLen * 0.5f ? along - centre : 0.0f;
      }
    }
    if (auto* pe = enabledComponent<PointerEvents>(*h.handler)) pr.pointer = Ref<PointerEvents>(pe);
    presses_[e.id] = pr;
    if (PointerEvents* pe = pr.pointer.raw()) pe->pointerDown();
    // pointerDown() may have destroyed or disabled the element, so its state is checked again
    // before the bar follows the press.
    if (Scrollbar* sb = pr.bar.raw(); sb && life->alive && sb->isActiveAndEnabled()) dragBar(*sb, e.pos, pr.grab);
    return;
  }

  // Release.
  if (it == presses_.end()) {
    unhandled_.push_back(e);
    if (auto d = viewDrags_.find(e.id); d != viewDrags_.end()) {
      rt.input().lookDrag += e.pos - d->second;
      viewDrags_.erase(d);
    }
    return;
  }
  // Copied and erased before any handler runs, so the id is already free and the iterator is not
  // used after code that may change the map.
  Press pr = it->second;
  presses_.erase(it);
  if (Button* b = pr.button.raw()) {
    b->setPressed(false);
    // The click needs the release to lead to the same button as the press, touch area included;
    // sliding off and letting go only clears the pressed state.
    Hit h = hitTest(rt, e.pos);
    if (h.handler == &b->object() && b->isActiveAndEnabled() && b->effectiveInteractable()) b->click();
  }
  if (PointerEvents* pe = pr.pointer.raw()) {
    if (pe->isActiveAndEnabled()) pe->pointerUp();
    else pe->cancel();
  }
}

void UiSystem::frameBegin(Runtime& rt) {
  unhandled_.clear();
  // Handlers work through a batch taken up front; events they push meanwhile are not part of this
  // round.
  auto events = rt.input().takePointerEvents();
  for (auto& e : events) handlePointer(rt, e);
}

void UiSystem::sceneUnloading(Runtime&) {
  // Elements that survive the load must not stay held by a press that ended with the old scene.
  for (auto& [id, pr] : presses_) {
    if (Button* b = pr.button.raw()) b->setPressed(false);
    if (PointerEvents* pe = pr.pointer.raw()) pe->cancel();
  }
  presses_.clear();
  viewDrags_.clear();
}

// ---- drawing

void UiSystem::buildDrawList(Runtime& rt) {
  layout(rt);
  draw_.clear();
  for (const UiNode& n : nodes_) {
    if (n.size.x <= 0 || n.size.y <= 0) continue;
    if (Image* img = n.image) {
      DrawRect r;
      r.pos = n.pos;
      r.size = n.size;
      r.color = img->color;
      if (Button* b = n.button) {
        // The disabled tint takes precedence over the pressed one, so a button switched off while
        // held looks disabled.
        if (!b->interactable || !n.groupInteractable) r.color *= b->disabledTint;
        else if (b->pressed()) r.color *= b->pressedTint;
      }
      r.color.a *= n.alpha;
      // The smaller scale is used for the corners: radius 8 at scale (2,1) stays 8.
      r.radius = img->radius * std::min(n.scale.x, n.scale.y);
      r.fill = img->fillMethod;
      r.fillAmount = img->fillAmount;
      r.icon = img->icon;
      r.rotation = n.rotation;
      if (r.color.a > 0) draw_.rect(r);
    }
    // Added after the image of the same node, so the text lies on top of it. The font follows the
    // vertical scale alone.
    if (Text* t = n.text; t && !t->text.empty()) {
      DrawText d;
      d.pos = n.pos;
      d.size = n.size;
      d.text = t->text;
      d.fontSize = t->fontSize * n.scale.y;
      d.color = t->color;
      d.color.a *= n.alpha;
      d.align = t->align;
      d.bold = t->bold;
      if (d.color.a > 0 && d.fontSize > 0) draw_.text(d);
    }
  }
}

void UiSystem::frameEnd(Runtime& rt) { buildDrawList(rt); }

}  // namespace eng
