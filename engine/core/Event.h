// Persistent calls bound in content: a button's press, a slider's change, an
// animation's timed event. Each call names a target object, a component class
// and a registered operation, with an optional int or string argument.
//   "onClick": [{"target": "Canvas/Pause", "component": "UIScript", "op": "Stars", "arg": 3}]
#pragma once
#include <string>
#include <vector>

#include "engine/core/Codec.h"

namespace eng {

struct EventCall {
  Ref<Object> target;
  std::string component;
  std::string op;
  enum class Arg { None, Int, String } argKind = Arg::None;
  int intArg = 0;
  std::string strArg;
};

struct EventList {
  std::vector<EventCall> calls;
  // Runs every call, each guarded on its own.
  void invoke(Runtime& rt) const;
  bool empty() const { return calls.empty(); }
};

template <>
struct Codec<EventList> {
  static void read(const nlohmann::json& j, EventList& v, LoadCtx& ctx);
  static std::string write(const EventList& v);
  static void parse(const std::string&, EventList&, Runtime&) { throw FieldError("events cannot be set from the console"); }
  static void remap(EventList& v, const RefRemap& m) {
    for (auto& c : v.calls) Codec<Ref<Object>>::remap(c.target, m);
  }
};

}  // namespace eng
