/*
 * Turns console lines into reads, writes and pointer input on interface elements. click, down and
 * up look up an object by path and drive its components directly, with no hit test, while tap and
 * pointer queue events that the UI system routes at its next frame begin, where covering elements
 * count. uiGet and uiSet tie a word to one component field and serve both the single commands and
 * the get and set words. A wrong path target, argument or state ends in a ConsoleError.
 */
#include "engine/ui/UiConsole.h"

#include "engine/core/Console.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

#include <cmath>

namespace eng {

namespace {

// Finds the component without asking whether it is enabled, so plain fields of disabled components
// can be read and set. Commands that run handlers add requireActive().
template <class T>
T& need(Object& o, const char* type) {
  T* c = o.getComponent<T>();
  if (!c) throw ConsoleError(o.path() + " has no " + type);
  return *c;
}

// The object's own Text comes before any in its children, so the path of a button also reaches the
// label below it.
Text& textOf(Object& o) {
  if (auto* t = o.getComponent<Text>()) return *t;
  if (auto* t = o.getComponentInChildren<Text>(true)) return *t;
  throw ConsoleError(o.path() + " has no Text");
}

// Accepts these four spellings exactly; True or yes throws rather than counting as false.
bool parseBool(const std::string& s) {
  if (s == "true" || s == "1") return true;
  if (s == "false" || s == "0") return false;
  throw ConsoleError("expected true or false: " + s);
}

void requireActive(Object& o, Component& c, const char* type) {
  if (!o.activeInHierarchy()) throw ConsoleError(o.path() + " is inactive");
  if (!c.enabled()) throw ConsoleError(std::string(type) + " on " + o.path() + " is disabled");
}

}  // namespace

// The word interactable reports the Button's own flag alone, so a button under a CanvasGroup that
// is switched off can still print true.
bool uiGet(Runtime&, Object& o, const std::string& what, std::ostream& out) {
  if (what == "text") out << textOf(o).text << "\n";
  else if (what == "fill") out << formatFloat(need<Image>(o, "Image").fillAmount) << "\n";
  else if (what == "interactable") out << (need<Button>(o, "Button").interactable ? "true" : "false") << "\n";
  else if (what == "value") out << formatFloat(need<Scrollbar>(o, "Scrollbar").value()) << "\n";
  else if (what == "icon") out << Codec<Icon>::write(need<Image>(o, "Image").icon) << "\n";
  else if (what == "sprite") out << need<Image>(o, "Image").sprite << "\n";
  else return false;
  return true;
}

bool uiSet(Runtime& rt, Object& o, const std::string& what, const std::string& value, std::ostream&) {
  if (what == "text") {
    textOf(o).text = value;
  } else if (what == "fill") {
    // The field clamps what it is given: 1.5 is stored as 1.
    need<Image>(o, "Image").fillAmount = static_cast<float>(Console::toNumber(value));
  } else if (what == "interactable") {
    need<Button>(o, "Button").interactable = parseBool(value);
  } else if (what == "value") {
    // Unlike the plain field writes around it, this runs the change handlers, hence the demand for
    // an active, enabled bar. The bar's interactable flag is not consulted, so a bar closed to the
    // pointer can still be set here.
    Scrollbar& s = need<Scrollbar>(o, "Scrollbar");
    requireActive(o, s, "Scrollbar");
    s.setValue(static_cast<float>(Console::toNumber(value)));
  } else if (what == "icon") {
    // An unknown icon name comes out of the codec as a FieldError; it is rethrown as the error
    // type the other words use.
    try {
      need<Image>(o, "Image").icon = Codec<Icon>::fromString(value);
    } catch (const FieldError& e) {
      throw ConsoleError(e.what());
    }
  } else if (what == "sprite") {
    need<Image>(o, "Image").sprite = value;
  } else {
    return false;
  }
  (void)rt;
  return true;
}

// The command handlers keep a reference to the console, so it must stay at the same address for as
// long as they can be called.
void registerUiCommands(Console& console) {
  using Args = Console::Args;
  auto one = [](const Args& a, const char* usage) {
    if (a.size() != 1) throw ConsoleError(std::string("usage: ") + usage);
  };

  console.add("click", "click PATH (press and release the Button at PATH)",
              [&console, one](Runtime&, const Args& a, std::ostream&) {
                one(a, "click PATH");
                Object& o = console.object(a[0]);
                Button& b = need<Button>(o, "Button");
                requireActive(o, b, "Button");
                if (!b.effectiveInteractable()) throw ConsoleError("Button on " + o.path() + " is not interactable");
                // Runs the click alone: the pressed state is not touched, and an element covered
                // by another can still be clicked this way.
                b.click();
              });

  console.add("down", "down PATH (pointer down on the PointerEvents or Button at PATH)",
              [&console, one](Runtime&, const Args& a, std::ostream&) {
                one(a, "down PATH");
                Object& o = console.object(a[0]);
                auto* pe = o.getComponent<PointerEvents>();
                auto* b = o.getComponent<Button>();
                if (!pe && !b) throw ConsoleError(o.path() + " has no PointerEvents or Button");
                if (!o.activeInHierarchy()) throw ConsoleError(o.path() + " is inactive");
                // One object may carry both components, and a press taken by either is enough. The
                // Button is marked first because pointerDown() runs listeners that may destroy the
                // object, after which b must not be used.
                bool done = false;
                if (b && b->enabled() && b->effectiveInteractable()) {
                  b->setPressed(true);
                  done = true;
                }
                if (pe && pe->enabled()) {
                  pe->pointerDown();
                  done = true;
                }
                if (!done) throw ConsoleError(o.path() + " takes no press (disabled or not interactable)");
              });

  console.add("up", "up PATH (pointer up on the PointerEvents or Button at PATH; a held Button clicks)",
              [&console, one](Runtime&, const Args& a, std::ostream&) {
                one(a, "up PATH");
                Object& o = console.object(a[0]);
                auto* pe = o.getComponent<PointerEvents>();
                auto* b = o.getComponent<Button>();
                if (!pe && !b) throw ConsoleError(o.path() + " has no PointerEvents or Button");
                if (!o.activeInHierarchy()) throw ConsoleError(o.path() + " is inactive");
                // Taken before pointerUp(), whose listeners may destroy the object; b is looked at
                // afterwards only while the token still says alive.
                auto life = o.lifeToken();
                bool done = false;
                if (pe && pe->enabled()) {
                  pe->pointerUp();
                  done = true;
                }
                // The pressed state is cleared even if the button was disabled since the press;
                // only the click depends on its state now.
                if (life->alive && b && b->pressed()) {
                  b->setPressed(false);
                  if (b->isActiveAndEnabled() && b->effectiveInteractable()) b->click();
                  done = true;
                }
                if (!done) throw ConsoleError(o.path() + " is not held down");
              });

  // word is captured as a bare pointer, which holds because the callers below pass string
  // literals.
  auto getter = [&console](const char* word, const char* usage) {
    console.add(word, usage, [&console, word](Runtime& rt, const Args& a, std::ostream& out) {
      if (a.size() != 1) throw ConsoleError(std::string("usage: ") + word + " PATH");
      uiGet(rt, console.object(a[0]), word, out);
    });
  };
  getter("text", "text PATH (the text shown at PATH)");
  getter("fill", "fill PATH (the Image's fill amount)");
  getter("interactable", "interactable PATH (the Button's interactable flag)");
  console.add("value", "value PATH [V] (the Scrollbar's value; V sets it and notifies)",
              [&console](Runtime& rt, const Args& a, std::ostream& out) {
                if (a.size() != 1 && a.size() != 2) throw ConsoleError("usage: value PATH [V]");
                Object& o = console.object(a[0]);
                // Setting comes first, so the line printed is the value the handlers left: with a
                // handler that snaps to 0.5, value PATH 0.4 prints 0.5.
                if (a.size() == 2) uiSet(rt, o, "value", a[1], out);
                uiGet(rt, o, "value", out);
              });

  // The check follows the narrowing to float, so a number too large for a float is refused too. A
  // NaN would fail every comparison in the hit test.
  auto point = [](const std::string& xs, const std::string& ys) {
    Vec2 p(static_cast<float>(Console::toNumber(xs)), static_cast<float>(Console::toNumber(ys)));
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) throw ConsoleError("a position is two finite numbers");
    return p;
  };
  console.add("tap", "tap X Y (a press and release at X Y in 1280x720 reference units, routed next frame)",
              [point](Runtime& rt, const Args& a, std::ostream&) {
                if (a.size() != 2) throw ConsoleError("usage: tap X Y");
                Vec2 p = point(a[0], a[1]);
                // Both events use id 0, which is also the default ID of the pointer command: a tap
                // while pointer 0 is held down replaces that press.
                rt.input().pushPointer({PointerEvent::Down, p, 0});
                rt.input().pushPointer({PointerEvent::Up, p, 0});
              });
  console.add("pointer", "pointer down|move|up X Y [ID] (one pointer event, routed next frame)",
              [point](Runtime& rt, const Args& a, std::ostream&) {
                if (a.size() != 3 && a.size() != 4) throw ConsoleError("usage: pointer down|move|up X Y [ID]");
                PointerEvent e{PointerEvent::Down, point(a[1], a[2]), a.size() == 4 ? Console::toInt(a[3]) : 0};
                // The type already stands at Down, so the word down changes nothing; an unknown
                // word throws before anything is queued.
                if (a[0] == "move") e.type = PointerEvent::Move;
                else if (a[0] == "up") e.type = PointerEvent::Up;
                else if (a[0] != "down") throw ConsoleError("pointer down, move or up");
                rt.input().pushPointer(e);
              });
  console.add("hit", "hit X Y (what a press at X Y reaches: the element and the object that handles it)",
              [point](Runtime& rt, const Args& a, std::ostream& out) {
                if (a.size() != 2) throw ConsoleError("usage: hit X Y");
                UiSystem* ui = rt.system<UiSystem>();
                if (!ui) throw ConsoleError("no UI system");
                // hitTest() lays the interface out afresh, so the answer fits the scene as it is
                // now. An element with handler "-" means the press would be swallowed; "-" for
                // both means it falls through to the view.
                UiSystem::Hit h = ui->hitTest(rt, point(a[0], a[1]));
                out << "element " << (h.element ? h.element->path() : "-") << "\n";
                out << "handler " << (h.handler ? h.handler->path() : "-") << "\n";
              });

  console.add("rect", "rect PATH (where PATH is drawn: X Y W H in reference units, top-left origin)",
              [&console](Runtime& rt, const Args& a, std::ostream& out) {
                if (a.size() != 1) throw ConsoleError("usage: rect PATH");
                Object& o = console.object(a[0]);
                UiSystem* ui = rt.system<UiSystem>();
                if (!ui) throw ConsoleError("no UI system");
                // rectOf() only searches the nodes of the latest layout, so without this call it
                // would miss changes made since then.
                ui->layout(rt);
                Vec2 pos, size;
                if (!ui->rectOf(o, pos, size))
                  throw ConsoleError(o.path() + " is not laid out (inactive or outside a canvas)");
                out << formatFloat(pos.x) << " " << formatFloat(pos.y) << " " << formatFloat(size.x) << " "
                    << formatFloat(size.y) << "\n";
              });

  // Each of these words is known to both uiGet and uiSet, which is why their results can be
  // ignored here; a word added to the list needs a branch in both.
  for (const char* w : {"text", "fill", "interactable", "value", "icon", "sprite"}) {
    std::string word = w;
    console.addGetter(word, [word](Runtime& rt, Object& o, std::ostream& out) { uiGet(rt, o, word, out); });
    console.addSetter(
        word, [word](Runtime& rt, Object& o, const std::string& v, std::ostream& out) { uiSet(rt, o, word, v, out); });
  }
}

}  // namespace eng
