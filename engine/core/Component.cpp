/*
 * Connects a component to the runtime that owns its scheduling: delayed calls, routines and
 * activation changes are handed on with the component as their owner. All of it goes through
 * object_, which must be set before these methods are used.
 */
#include "engine/core/Component.h"

#include <typeinfo>

#include "engine/core/Runtime.h"

namespace eng {

Component::~Component() = default;

Runtime& Component::rt() const { return object_->rt(); }

const TypeInfo* Component::typeInfo() const {
  // Looked up on first use and then kept. A null result is not remembered, so an unregistered
  // class is searched for again each time.
  if (!type_) type_ = rt().types().of(*this);
  return type_;
}

std::string Component::typeName() const {
  if (const TypeInfo* t = typeInfo()) return t->name;
  return typeid(*this).name();
}

void Component::setEnabled(bool on) {
  if (enabled_ == on || destroyed()) return;
  enabled_ = on;
  if (!awoken_) return;  // created later, when its object first becomes active
  if (on && object_->activeInHierarchy()) rt().componentActivated(*this);
  else if (!on && active_) rt().componentDeactivated(*this);
}

// The name is resolved now, not when the delay ends, so an unknown operation is logged at once and
// nothing is scheduled.
void Component::invoke(const std::string& operation, double seconds, TimeKind kind) {
  const TypeInfo* t = typeInfo();
  const OpInfo* op = t ? t->op(operation) : nullptr;
  if (!op || op->arg != ArgKind::None) {
    rt().log().write(typeName() + ".Invoke: no operation '" + operation + "' without arguments");
    return;
  }
  auto call = op->call;
  rt().scheduleCall(
      *this, seconds, kind, [this, call] { call(*this, 0, {}); }, operation);
}

void Component::invokeAfter(double seconds, std::function<void()> fn, TimeKind kind, std::string name) {
  rt().scheduleCall(*this, seconds, kind, std::move(fn), std::move(name));
}

void Component::cancelInvokes() { rt().cancelCalls(*this); }

void Component::startRoutine(Routine r, std::string name) { rt().startRoutine(*this, std::move(r), std::move(name)); }

void Component::stopAllRoutines() { rt().stopRoutines(*this); }

}  // namespace eng
