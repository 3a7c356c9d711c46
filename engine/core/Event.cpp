/*
 * Loads, runs and prints lists of calls, each naming a target object, a component type and an
 * operation. Reading checks type, operation and argument kind against the registered types at
 * once, but hands the target to the load context as a deferred reference. Invoking looks the
 * component and operation up again by name on every run, inside a guard of its own per call.
 */
#include "engine/core/Event.h"

#include "engine/core/Runtime.h"

namespace eng {

void EventList::invoke(Runtime& rt) const {
  // Copy: a call may change the list (a handler rebinding its own button).
  std::vector<EventCall> calls = this->calls;
  for (auto& c : calls) {
    rt.guard("Event " + c.component + "." + c.op, [&] {
      Object& o = c.target.get();
      Component* comp = o.getComponentByType(c.component);
      if (!comp) throw MissingObject("component " + c.component + " on " + o.path());
      // A call stored without an argument passes the operation's own kind, so an int operation
      // would get intArg's default 0 and a string operation an empty string.
      ArgKind k = c.argKind == EventCall::Arg::Int      ? ArgKind::Int
                  : c.argKind == EventCall::Arg::String ? ArgKind::String
                                                        : ArgKind::None;
      const OpInfo* op = comp->typeInfo() ? comp->typeInfo()->op(c.op) : nullptr;
      if (!op) throw MissingObject("operation " + c.op + " of " + c.component);
      // The operation's own faults are logged under its own name.
      rt.callOperation(*comp, c.op, k == ArgKind::None ? op->arg : k, c.intArg, c.strArg);
    });
  }
}

void Codec<EventList>::read(const nlohmann::json& j, EventList& v, LoadCtx& ctx) {
  if (!j.is_array()) throw FieldError("expected an array of calls, got " + j.dump());
  v.calls.clear();
  // Sized once before the loop: the deferred setter below keeps a pointer to each call's target,
  // and growing the vector later would leave those pointers dangling.
  v.calls.resize(j.size());
  for (size_t i = 0; i < j.size(); ++i) {
    const auto& e = j[i];
    EventCall& c = v.calls[i];
    std::string at = "call " + std::to_string(i) + ": ";
    if (!e.is_object() || !e.contains("target") || !e.contains("component") || !e.contains("op"))
      throw FieldError(at + "needs \"target\", \"component\" and \"op\"");
    for (auto& [k, val] : e.items())
      if (k != "target" && k != "component" && k != "op" && k != "arg") throw FieldError(at + "unknown key '" + k + "'");
    if (!e["component"].is_string() || !e["op"].is_string()) throw FieldError(at + "\"component\" and \"op\" are names");
    c.component = e["component"].get<std::string>();
    c.op = e["op"].get<std::string>();
    const TypeInfo* t = ctx.rt.types().find(c.component);
    if (!t) throw FieldError(at + "unknown component type '" + c.component + "'");
    const OpInfo* op = t->op(c.op);
    if (!op) throw FieldError(at + c.component + " has no operation '" + c.op + "'");
    if (e.contains("arg")) {
      if (e["arg"].is_number_integer()) {
        c.argKind = EventCall::Arg::Int;
        c.intArg = e["arg"].get<int>();
      } else if (e["arg"].is_string()) {
        c.argKind = EventCall::Arg::String;
        c.strArg = e["arg"].get<std::string>();
      } else {
        throw FieldError(at + "\"arg\" is an integer or a string");
      }
    }
    ArgKind want = c.argKind == EventCall::Arg::Int      ? ArgKind::Int
                   : c.argKind == EventCall::Arg::String ? ArgKind::String
                                                         : ArgKind::None;
    // Kinds must match exactly: "arg": 3 gives Int and fits only an int operation, and leaving
    // "arg" out fits only one that takes none.
    if (want != op->arg)
      throw FieldError(at + c.component + "." + c.op + " takes " +
                       (op->arg == ArgKind::None  ? "no argument"
                        : op->arg == ArgKind::Int ? "an int"
                                                  : "a string"));
    if (!e["target"].is_string()) throw FieldError(at + "\"target\" is an object path");
    std::string path = e["target"].get<std::string>();
    std::string comp = c.component;
    Ref<Object>* ref = &c.target;
    // The setter and the check capture path and comp by value, as these locals end with the
    // iteration. The target is written through ref, so the list must stay in place until the
    // reference is resolved. The check returns an empty string for success, otherwise the error
    // text.
    ctx.deferRef(
        path, [ref, path](Object* o) { *ref = Ref<Object>(o, path); },
        [comp](Object* o) -> std::string {
          return o->getComponentByType(comp) ? std::string() : describeObject(o) + " has no " + comp;
        });
  }
}

// For display, not for reading back: an int call ends like ":UIScript.Stars(3)", and string
// arguments are quoted without escaping.
std::string Codec<EventList>::write(const EventList& v) {
  std::string s = "[";
  for (size_t i = 0; i < v.calls.size(); ++i) {
    auto& c = v.calls[i];
    s += (i ? ", " : "") + describeRef(c.target.raw()) + ":" + c.component + "." + c.op;
    if (c.argKind == EventCall::Arg::Int) s += "(" + std::to_string(c.intArg) + ")";
    if (c.argKind == EventCall::Arg::String) s += "(\"" + c.strArg + "\")";
  }
  return s + "]";
}

}  // namespace eng
