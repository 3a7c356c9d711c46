/*
 * Turns a key press into the tap it stands for. update looks for a pressed key and calls work,
 * which finds the control's middle, asks the UI what a tap there would hit, and acts only if that
 * is this object.
 */
#include "game/frontend/KeyShortcut.h"

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/UiSystem.h"

namespace furrow {

namespace {
struct Named {
  const char* name;
  eng::Key key;
};
// Order matters for Key::Back: keyName returns the first match, so it is written as "back", though
// "escape" reads as well.
constexpr Named kNames[] = {{"back", eng::Key::Back}, {"escape", eng::Key::Back}, {"up", eng::Key::Up},
                            {"down", eng::Key::Down}, {"left", eng::Key::Left},   {"right", eng::Key::Right},
                            {"w", eng::Key::W},       {"a", eng::Key::A},         {"s", eng::Key::S},
                            {"d", eng::Key::D},       {"e", eng::Key::E},         {"space", eng::Key::Space},
                            {"q", eng::Key::Q},       {"g", eng::Key::G},         {"c", eng::Key::C},
                            {"p", eng::Key::P},       {"enter", eng::Key::Enter}, {"f11", eng::Key::F11}};
}  // namespace

const char* keyName(eng::Key k) {
  for (const auto& n : kNames)
    if (n.key == k) return n.name;
  return "?";
}

bool keyFromName(const std::string& name, eng::Key& out) {
  for (const auto& n : kNames)
    if (name == n.name) {
      out = n.key;
      return true;
    }
  // out is left untouched for an unknown name.
  return false;
}

}  // namespace furrow

void KeyShortcut::update() {
  const eng::Input& in = rt().input();
  for (eng::Key k : keys)
    if (in.keyDown(k)) {
      work();
      // Two of the keys pressed in one frame work the control once.
      return;
    }
}

bool KeyShortcut::work() {
  eng::UiSystem* ui = rt().system<eng::UiSystem>();
  if (!ui || !object().activeInHierarchy()) return false;
  // Laid out first so that the rectangle and hit test below use current positions.
  ui->layout(rt());
  eng::Vec2 pos, size;
  if (!ui->rectOf(object(), pos, size) || size.x <= 0 || size.y <= 0) return false;
  // Only what a tap at the middle would reach: nothing covers it, it is not greyed out.
  if (ui->hitTest(rt(), pos + size * 0.5f).handler != &object()) return false;
  if (auto* b = object().getComponent<eng::Button>(); b && b->isActiveAndEnabled()) {
    if (!b->effectiveInteractable()) return false;
    b->click();
    return true;
  }
  if (auto* sb = object().getComponent<eng::Scrollbar>(); sb && sb->isActiveAndEnabled() && sb->interactable) {
    // A value of 0.3 goes to 1; 0.5 or more goes to 0.
    sb->setValue(sb->value() < 0.5f ? 1.0f : 0.0f);
    return true;
  }
  return false;
}
