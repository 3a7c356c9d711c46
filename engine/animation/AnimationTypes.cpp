/*
 * Exposes the Animator's fields by name and adds the console commands that inspect and drive one.
 * Each command turns its PATH argument into an Animator through animatorAt, and a bad argument
 * ends in a ConsoleError before the animator is changed. Commands that name a parameter check it
 * with needParameter first, because Animator does not throw on an unknown name: setBool logs and
 * returns, getBool answers false.
 */
#include "engine/animation/AnimationTypes.h"

#include "engine/animation/Animator.h"
#include "engine/core/Console.h"
#include "engine/core/Runtime.h"

namespace eng {

void registerAnimationTypes(TypeRegistry& types) {
  types.add<Animator>("Animator")
      .field("controller", &Animator::controller)
      .field("autoPlay", &Animator::autoPlay)
      .field("unscaledTime", &Animator::unscaledTime);
}

namespace {

Animator& animatorAt(Console& console, const std::string& path) {
  Object& o = console.object(path);
  auto* a = o.getComponent<Animator>();
  if (!a) throw ConsoleError(o.path() + " has no Animator");
  return *a;
}

void needParameter(const Animator& a, const std::string& name) {
  if (!a.hasParameter(name)) throw ConsoleError("the Animator on " + a.object().path() + " has no parameter '" + name + "'");
}

}  // namespace

// The handlers hold a reference to the console they are added to, so that console must stay in
// place for as long as they can run.
void registerAnimationCommands(Console& console) {
  using Args = Console::Args;
  console.add("anim", "anim PATH (the Animator's state, time and parameters)",
              [&console](Runtime&, const Args& a, std::ostream& out) {
                if (a.size() != 1) throw ConsoleError("usage: anim PATH");
                Animator& an = animatorAt(console, a[0]);
                out << "state " << (an.stateName().empty() ? "-" : an.stateName()) << " " << formatFloat(an.stateTime())
                    << "\n";
                for (auto& [name, start] : an.controller.parameters)
                  out << name << " " << (an.getBool(name) ? "true" : "false") << "\n";
              });
  console.add("setbool", "setbool PATH NAME true|false", [&console](Runtime&, const Args& a, std::ostream&) {
    if (a.size() != 3) throw ConsoleError("usage: setbool PATH NAME true|false");
    Animator& an = animatorAt(console, a[0]);
    needParameter(an, a[1]);
    // Only these two exact words are accepted; otherwise a typo such as "True" would be read as
    // false by the comparison below.
    if (a[2] != "true" && a[2] != "false") throw ConsoleError("expected true or false: " + a[2]);
    an.setBool(a[1], a[2] == "true");
  });
  console.add("getbool", "getbool PATH NAME", [&console](Runtime&, const Args& a, std::ostream& out) {
    if (a.size() != 2) throw ConsoleError("usage: getbool PATH NAME");
    Animator& an = animatorAt(console, a[0]);
    needParameter(an, a[1]);
    out << (an.getBool(a[1]) ? "true" : "false") << "\n";
  });
  console.add("play", "play PATH STATE (start an Animator state now)", [&console](Runtime&, const Args& a, std::ostream&) {
    if (a.size() != 2) throw ConsoleError("usage: play PATH STATE");
    Animator& an = animatorAt(console, a[0]);
    // Animator::play does not check this itself: it would pose the objects at once, and with
    // autoPlay the next activation would replace the state with the entry state.
    if (!an.isActiveAndEnabled()) throw ConsoleError("the Animator on " + an.object().path() + " is inactive");
    if (!an.play(a[1])) throw ConsoleError("the Animator on " + an.object().path() + " has no state '" + a[1] + "'");
  });
}

void installAnimation(Runtime& rt) {
  registerAnimationTypes(rt.types());
  registerAnimationCommands(rt.console());
}

}  // namespace eng
