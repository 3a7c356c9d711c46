/*
 * Plays keyframed states on an object and its children. Once a frame, update takes at most one
 * transition, moves time_ on, poses the targets through apply and calls the due events through
 * fireEvents. A change of state goes through enter, which resets time_ and fired_ together, so
 * fired_ holds one flag per event of the state in state_. The flags in values_ run parallel to
 * controller.parameters, so ensureParameters has to run before takeTransition indexes them. Event
 * operations can call back into the animator, so its condition is checked again after each call.
 */
#include "engine/animation/Animator.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/core/Runtime.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

namespace eng {

// Only the sizes are compared. When they differ, every parameter returns to its start value,
// including those changed by setBool; when they match, the current values are kept.
void Animator::ensureParameters() {
  if (values_.size() == controller.parameters.size()) return;
  values_.resize(controller.parameters.size());
  for (size_t i = 0; i < values_.size(); ++i) values_[i] = controller.parameters[i].second;
}

void Animator::setBool(const std::string& name, bool value) {
  ensureParameters();
  int i = controller.parameterIndex(name);
  if (i < 0) {
    rt().log().write("Animator on " + object().path() + ": no parameter '" + name + "'");
    return;
  }
  values_[static_cast<size_t>(i)] = value;
}

// Being const, this cannot fill values_, so before ensureParameters has run it answers with the
// start value from the controller.
bool Animator::getBool(const std::string& name) const {
  int i = controller.parameterIndex(name);
  if (i < 0) return false;
  if (static_cast<size_t>(i) < values_.size()) return values_[static_cast<size_t>(i)];
  return controller.parameters[static_cast<size_t>(i)].second;
}

std::string Animator::stateName() const {
  if (state_ < 0 || static_cast<size_t>(state_) >= controller.states.size()) return "";
  return controller.states[static_cast<size_t>(state_)].name;
}

bool Animator::play(const std::string& state) {
  int i = controller.stateIndex(state);
  if (i < 0) return false;
  enter(i);
  return true;
}

void Animator::awake() { ensureParameters(); }

void Animator::onEnable() {
  ensureParameters();
  if (controller.states.empty()) return;
  // Without autoPlay the entry state is entered only if nothing has played yet. Later activations
  // leave state_ and time_ alone, and update carries on from there.
  if (autoPlay || !everPlayed_) enter(controller.entry);
}

// The index must be valid, as it is used unchecked. Entering the state that is already playing
// restarts it and lets its events fire again.
void Animator::enter(int state) {
  state_ = state;
  time_ = 0;
  everPlayed_ = true;
  fired_.assign(controller.states[static_cast<size_t>(state)].events.size(), false);
  apply();  // the first pose shows at once, before the first frame is drawn
}

// Walks down one child per segment and skips empty segments, so "Panel//Box" means the same as
// "Panel/Box". Since apply asks again each frame, warned_ limits the log to one line per missing
// path.
Object* Animator::target(const std::string& path) {
  Object* o = &object();
  if (path.empty()) return o;
  std::stringstream ss(path);
  std::string seg;
  while (o && std::getline(ss, seg, '/'))
    if (!seg.empty()) o = o->findChild(seg);
  if (!o && std::find(warned_.begin(), warned_.end(), path) == warned_.end()) {
    warned_.push_back(path);
    rt().log().write("Animator on " + object().path() + ": no child '" + path + "'");
  }
  return o;
}

void Animator::apply() {
  const AnimState& st = controller.states[static_cast<size_t>(state_)];
  float t = static_cast<float>(time_);
  for (const AnimTrack& tr : st.tracks) {
    Object* o = target(tr.target);
    if (!o) continue;
    Vec3 v = tr.sample(t);
    switch (tr.property) {
      case AnimProperty::Alpha: {
        auto* g = o->getComponent<CanvasGroup>();
        if (!g) g = &o->addComponent<CanvasGroup>();
        g->alpha = v.x;
        break;
      }
      case AnimProperty::Position:
        // A RectTransform takes only x and y; the z of the key is dropped.
        if (auto* r = o->getComponent<RectTransform>()) r->offset = Vec2(v.x, v.y);
        else o->setLocalPosition(v);
        break;
      case AnimProperty::Scale: o->setLocalScale(v); break;
      case AnimProperty::Rotation: o->setLocalEulerAngles(v); break;
      case AnimProperty::Active:
        // The animator's own object is left out, since switching it off would stop the animator
        // that has to switch it on again.
        if (o != &object()) o->setActive(v.x >= 0.5f);
        break;
    }
  }
}

bool Animator::takeTransition() {
  const AnimState& st = controller.states[static_cast<size_t>(state_)];
  // This is the time before the current frame is added. With a duration of 0.4, a frame that moves
  // time_ from 0.39 to 0.41 shows the last pose, and the next frame may take an afterEnd
  // transition.
  bool ended = time_ >= st.duration;
  for (const AnimTransition& tr : controller.transitions) {
    // Transitions are tried in list order and the first match wins. One that leads to the current
    // state is skipped; otherwise a transition from any state whose condition stays true would
    // restart its target every frame.
    if (tr.to == state_ || (tr.from >= 0 && tr.from != state_)) continue;
    if (tr.afterEnd && !ended) continue;
    bool ok = true;
    for (auto [p, want] : tr.when) ok = ok && values_[static_cast<size_t>(p)] == want;
    if (!ok) continue;
    enter(tr.to);
    return true;
  }
  return false;
}

void Animator::fireEvents() {
  const AnimState& st = controller.states[static_cast<size_t>(state_)];
  const int playing = state_;
  // Kept in a local so that it can still be read when an operation has destroyed this animator.
  // For the same reason the check after the call tests it before touching any member.
  auto life = lifeToken();
  for (size_t i = 0; i < st.events.size(); ++i) {
    const AnimEvent& e = st.events[i];
    if (fired_[i] || e.time > time_) continue;
    // Set before the call, because the operation may enter another state and replace fired_, or
    // cause an early return after which this event must not fire again.
    fired_[i] = true;
    Object& o = object();
    bool called = false;
    // Copy the list: an operation may add or remove components.
    std::vector<Component*> comps;
    for (auto& c : o.components()) comps.push_back(c.get());
    for (Component* c : comps) {
      if (c->destroyed()) continue;
      const TypeInfo* t = c->typeInfo();
      if (!t || (!e.component.empty() && t->name != e.component)) continue;
      const OpInfo* op = t->op(e.op);
      if (!op || op->arg != e.arg) continue;
      called = true;
      rt().callOperation(*c, e.op, e.arg, e.intArg, e.strArg);
      if (!life->alive || !isActiveAndEnabled() || state_ != playing) return;
      // A named component type is called once, on the first match; without a name the loop goes on
      // through all the components.
      if (!e.component.empty()) break;
    }
    if (!called)
      rt().log().write("Animator on " + o.path() + ": event '" + e.op + "' at " + formatFloat(e.time) + " s of state '" +
                       st.name + "' found no " + (e.component.empty() ? "component" : e.component) + " with it");
  }
}

void Animator::update() {
  if (state_ < 0 || controller.states.empty()) return;
  ensureParameters();
  takeTransition();
  const int playing = state_;
  const AnimState& st = controller.states[static_cast<size_t>(state_)];
  time_ += unscaledTime ? rt().realDeltaTime() : rt().deltaTime();
  if (st.loop && time_ >= st.duration) {
    // Events left in this cycle fire first, then the state starts over.
    apply();
    fireEvents();
    if (destroyed() || !isActiveAndEnabled() || state_ != playing) return;
    // With a duration of 1 and time_ at 1.25, the state goes on at 0.25. The flags are cleared
    // with it, so the calls below can fire events of the new cycle up to 0.25.
    time_ = std::fmod(time_, static_cast<double>(st.duration));
    fired_.assign(st.events.size(), false);
  }
  apply();
  fireEvents();
}

}  // namespace eng
