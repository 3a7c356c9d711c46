// Behaviour components and their lifecycle. The runtime calls, per component:
//   awake()      once, the first time its object is active in the hierarchy,
//                whether or not the component is enabled
//   onEnable() / onDisable()  each time "enabled and object active" flips
//   start()      once, on the frame after it first became active, before update
//   update()     every frame; fixedUpdate() every physics step;
//   lateUpdate() every frame after routines and delayed calls
//   contact hooks after each physics step
//   onDestroy()  with its scene or when destroyed; its delayed calls and
//                routines are cancelled
// Every call is guarded: a MissingObject (or any std::exception) stops that
// call and writes one line to the log.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace eng {

class Object;
class Runtime;
class TypeInfo;

// Which hooks a component class overrides; the runtime only keeps lists of
// components that need per-frame calls.
struct ComponentFlags {
  bool update = false, fixedUpdate = false, lateUpdate = false;
  template <class T>
  static ComponentFlags of();
};

enum class TimeKind { Game, Real };

class Component : public Lifetime {
 public:
  Component() = default;
  ~Component() override;

  Object& object() const { return *object_; }
  Runtime& rt() const;
  // The registered class name ("UIScript"), or the C++ type name when unregistered.
  std::string typeName() const;
  const TypeInfo* typeInfo() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  bool isActiveAndEnabled() const { return active_; }
  bool destroyed() const { return !isAlive(); }

  // Lifecycle hooks.
  virtual void awake() {}
  virtual void onEnable() {}
  virtual void onDisable() {}
  virtual void start() {}
  virtual void update() {}
  virtual void fixedUpdate() {}
  virtual void lateUpdate() {}
  virtual void onDestroy() {}
  // Contacts: other is the object of the other collider.
  virtual void onTriggerEnter(Object& other) {}
  virtual void onTriggerStay(Object& other) {}
  virtual void onTriggerExit(Object& other) {}
  virtual void onCollisionEnter(Object& other) {}

  // Delayed call of a registered operation of this component by name.
  void invoke(const std::string& operation, double seconds, TimeKind kind = TimeKind::Game);
  // Delayed call of any function; named for the log if it faults.
  void invokeAfter(double seconds, std::function<void()> fn, TimeKind kind = TimeKind::Game,
                   std::string name = "delayed call");
  void cancelInvokes();
  // Starts a routine; its first step runs now.
  void startRoutine(Routine r, std::string name = "routine");
  void stopAllRoutines();

  template <class T>
  T* getComponent() const;

  void setFlags(ComponentFlags f) { flags_ = f; }
  ComponentFlags flags() const { return flags_; }

 private:
  friend class Object;
  friend class Runtime;
  Object* object_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool active_ = false;  // enabled and object active, after awake
  bool started_ = false;
  bool startQueued_ = false;
  ComponentFlags flags_;
  int updateSlot_ = -1, fixedSlot_ = -1, lateSlot_ = -1;
  // The runtime's list of live components of this class, and the place in
  // it while filed (-1 when not).
  int classList_ = -1, classSlot_ = -1;
  mutable const TypeInfo* type_ = nullptr;
};

template <class T>
ComponentFlags ComponentFlags::of() {
  ComponentFlags f;
  f.update = !std::is_same_v<decltype(&T::update), void (Component::*)()>;
  f.fixedUpdate = !std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()>;
  f.lateUpdate = !std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>;
  return f;
}

}  // namespace eng

#include "engine/core/Object.h"

namespace eng {
template <class T>
T* Component::getComponent() const {
  return object_->getComponent<T>();
}
}  // namespace eng
