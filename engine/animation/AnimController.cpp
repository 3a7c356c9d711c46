/*
 * Turns a JSON description of an animation state machine into an AnimController and evaluates its
 * tracks at a given time. Codec read checks the whole description as it goes, with readTrack and
 * readEvent handling the parts of a state, and throws FieldError at the first problem with the
 * path to it. Parameters and states are read before the entry and the transitions, because names
 * are resolved there to indices into the two lists. What read enforces, such as tracks with at
 * least one key and times in order, is what AnimTrack::sample relies on later.
 */
#include "engine/animation/AnimController.h"

#include <algorithm>

#include "engine/core/Runtime.h"

namespace eng {

using nlohmann::json;

// Linear search that gives -1 for an unknown name; read uses it both to refuse duplicates and to
// resolve the names in a transition's "when".
int AnimController::parameterIndex(const std::string& name) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].first == name) return static_cast<int>(i);
  return -1;
}

int AnimController::stateIndex(const std::string& name) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

// Times outside the keys clamp to the first or last value, so nothing is extrapolated. Inside, the
// first key at or after t closes the segment. Two keys may share a time to make a jump: with keys
// (0, 0), (1, 5), (1, 9), (2, 9), t = 1 gives 5 and any later t gives 9.
Vec3 AnimTrack::sample(float t) const {
  if (keys.empty()) return Vec3(0);
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  for (size_t i = 1; i < keys.size(); ++i) {
    const AnimKey& a = keys[i - 1];
    const AnimKey& b = keys[i];
    if (t > b.time) continue;
    if (property == AnimProperty::Active) return a.value;  // held until the next key
    float span = b.time - a.time;
    float u = span > 0 ? (t - a.time) / span : 1.0f;
    // Smoothstep: the ends stay at 0 and 1 but the slope there is zero, so u = 0.25 becomes
    // 0.15625 and 0.5 stays 0.5.
    if (smooth) u = u * u * (3 - 2 * u);
    return a.value + (b.value - a.value) * u;
  }
  return keys.back().value;
}

namespace {

// Being noreturn lets property and keyValue end in a call to it without a return value. The where
// argument is a path such as states[0].tracks[1].keys[2], built up by the callers.
[[noreturn]] void bad(const std::string& where, const std::string& what) { throw FieldError(where + ": " + what); }

// Refuses misspelt keys instead of ignoring them. "comment" is accepted in every object checked
// here, so descriptions can carry notes.
void onlyKeys(const json& j, const std::string& where, std::initializer_list<const char*> allowed) {
  for (auto& [k, v] : j.items()) {
    bool ok = k == "comment";
    for (const char* a : allowed) ok = ok || k == a;
    if (!ok) bad(where, "unknown key '" + k + "'");
  }
}

float number(const json& j, const std::string& where) {
  if (!j.is_number()) bad(where, "expected a number, got " + j.dump());
  return j.get<float>();
}

std::string text(const json& j, const std::string& where) {
  if (!j.is_string()) bad(where, "expected a string, got " + j.dump());
  return j.get<std::string>();
}

AnimProperty property(const std::string& s, const std::string& where) {
  if (s == "alpha") return AnimProperty::Alpha;
  if (s == "position") return AnimProperty::Position;
  if (s == "scale") return AnimProperty::Scale;
  if (s == "rotation") return AnimProperty::Rotation;
  if (s == "active") return AnimProperty::Active;
  bad(where, "unknown property '" + s + "' (one of: alpha, position, scale, rotation, active)");
}

// The accepted shape depends on the property. Alpha and active take a plain number, kept in x, so
// active is written 0 or 1 and not true or false. Position and rotation take two or three numbers,
// and scale takes either form.
Vec3 keyValue(const json& j, AnimProperty p, const std::string& where) {
  bool vector = p == AnimProperty::Position || p == AnimProperty::Scale || p == AnimProperty::Rotation;
  if (j.is_number()) {
    float f = j.get<float>();
    // One number scales all three axes alike, z included.
    if (p == AnimProperty::Scale) return Vec3(f);
    if (vector) bad(where, "expected [x, y] or [x, y, z]");
    return Vec3(f, 0, 0);
  }
  if (vector && j.is_array() && (j.size() == 2 || j.size() == 3)) {
    // The start value supplies z when only two numbers are given: [2, 3] becomes (2, 3, 1) as a
    // scale, which leaves depth unscaled, and (2, 3, 0) as a position.
    Vec3 v(0, 0, p == AnimProperty::Scale ? 1.0f : 0.0f);
    for (size_t i = 0; i < j.size(); ++i) v[static_cast<int>(i)] = number(j[i], where);
    return v;
  }
  bad(where, vector ? "expected [x, y] or [x, y, z]" : "expected a number, got " + j.dump());
}

AnimTrack readTrack(const json& j, const std::string& where) {
  if (!j.is_object()) bad(where, "a track is an object");
  onlyKeys(j, where, {"property", "target", "curve", "keys"});
  if (!j.contains("property")) bad(where, "a track needs a \"property\"");
  AnimTrack t;
  t.property = property(text(j["property"], where + ".property"), where + ".property");
  if (j.contains("target")) t.target = text(j["target"], where + ".target");
  if (j.contains("curve")) {
    std::string c = text(j["curve"], where + ".curve");
    if (c != "linear" && c != "smooth") bad(where + ".curve", "one of: linear, smooth");
    t.smooth = c == "smooth";
  }
  // An empty list is refused because read takes keys.back() of each track to work out the state's
  // duration.
  if (!j.contains("keys") || !j["keys"].is_array() || j["keys"].empty())
    bad(where, "a track needs a non-empty array \"keys\"");
  const json& keys = j["keys"];
  for (size_t i = 0; i < keys.size(); ++i) {
    std::string kw = where + ".keys[" + std::to_string(i) + "]";
    if (!keys[i].is_array() || keys[i].size() != 2) bad(kw, "a key is [time, value]");
    AnimKey k;
    k.time = number(keys[i][0], kw);
    if (k.time < 0) bad(kw, "a key's time is not negative");
    // Equal times pass, only going back is an error. sample scans forward and depends on this
    // order.
    if (!t.keys.empty() && k.time < t.keys.back().time) bad(kw, "keys go in time order");
    k.value = keyValue(keys[i][1], t.property, kw);
    t.keys.push_back(k);
  }
  return t;
}

// The argument is read before the component, since the check against the registered operation
// compares argument kinds. When no component is named, the operation is stored without being
// looked up.
AnimEvent readEvent(const json& j, const std::string& where, Runtime& rt) {
  if (!j.is_object()) bad(where, "an event is an object");
  onlyKeys(j, where, {"time", "component", "op", "arg"});
  if (!j.contains("time") || !j.contains("op")) bad(where, "an event needs \"time\" and \"op\"");
  AnimEvent e;
  e.time = number(j["time"], where + ".time");
  if (e.time < 0) bad(where + ".time", "not negative");
  e.op = text(j["op"], where + ".op");
  if (j.contains("arg")) {
    // A number with a fraction, such as 1.5, is not an integer to the JSON library and ends in the
    // error below.
    if (j["arg"].is_number_integer()) {
      e.arg = ArgKind::Int;
      e.intArg = j["arg"].get<int>();
    } else if (j["arg"].is_string()) {
      e.arg = ArgKind::String;
      e.strArg = j["arg"].get<std::string>();
    } else {
      bad(where + ".arg", "an integer or a string");
    }
  }
  if (j.contains("component")) {
    e.component = text(j["component"], where + ".component");
    // Looking the type and operation up now makes a wrong name fail at load, not when the event's
    // time comes.
    const TypeInfo* t = rt.types().find(e.component);
    if (!t) bad(where, "unknown component type '" + e.component + "'");
    const OpInfo* op = t->op(e.op);
    if (!op) bad(where, e.component + " has no operation '" + e.op + "'");
    if (op->arg != e.arg)
      bad(where, e.component + "." + e.op + " takes " +
                     (op->arg == ArgKind::None  ? "no argument"
                      : op->arg == ArgKind::Int ? "an int"
                                                : "a string"));
  }
  return e;
}

}  // namespace

// Everything is gathered in a local controller and moved into v at the very end, so a description
// that throws halfway leaves v as it was.
void Codec<AnimController>::read(const json& j, AnimController& v, LoadCtx& ctx) {
  if (!j.is_object()) bad("controller", "expected an object with \"states\"");
  onlyKeys(j, "controller", {"parameters", "entry", "states", "transitions"});
  AnimController c;
  if (j.contains("parameters")) {
    const json& ps = j["parameters"];
    if (!ps.is_array()) bad("parameters", "expected an array");
    for (size_t i = 0; i < ps.size(); ++i) {
      std::string w = "parameters[" + std::to_string(i) + "]";
      std::pair<std::string, bool> p{"", false};
      // A bare string is short for a parameter that starts false; the object form can set the
      // start value.
      if (ps[i].is_string()) {
        p.first = ps[i].get<std::string>();
      } else if (ps[i].is_object()) {
        onlyKeys(ps[i], w, {"name", "value"});
        if (!ps[i].contains("name")) bad(w, "needs a \"name\"");
        p.first = text(ps[i]["name"], w + ".name");
        if (ps[i].contains("value")) {
          if (!ps[i]["value"].is_boolean()) bad(w + ".value", "true or false");
          p.second = ps[i]["value"].get<bool>();
        }
      } else {
        bad(w, "a name or {\"name\", \"value\"}");
      }
      if (p.first.empty()) bad(w, "empty name");
      // Duplicates are refused because a lookup by name would only ever find the first.
      if (c.parameterIndex(p.first) >= 0) bad(w, "parameter '" + p.first + "' twice");
      c.parameters.push_back(p);
    }
  }
  if (j.contains("states")) {
    const json& ss = j["states"];
    if (!ss.is_array()) bad("states", "expected an array");
    for (size_t i = 0; i < ss.size(); ++i) {
      std::string w = "states[" + std::to_string(i) + "]";
      const json& s = ss[i];
      if (!s.is_object()) bad(w, "a state is an object");
      onlyKeys(s, w, {"name", "duration", "loop", "tracks", "events"});
      AnimState st;
      if (!s.contains("name")) bad(w, "a state needs a \"name\"");
      st.name = text(s["name"], w + ".name");
      if (c.stateIndex(st.name) >= 0) bad(w, "state '" + st.name + "' twice");
      if (s.contains("loop")) {
        if (!s["loop"].is_boolean()) bad(w + ".loop", "true or false");
        st.loop = s["loop"].get<bool>();
      }
      // Collects the latest key or event time of the state: tracks ending at 0.5 with an event at
      // 0.8 give 0.8.
      float last = 0;
      if (s.contains("tracks")) {
        if (!s["tracks"].is_array()) bad(w + ".tracks", "expected an array");
        for (size_t k = 0; k < s["tracks"].size(); ++k) {
          st.tracks.push_back(readTrack(s["tracks"][k], w + ".tracks[" + std::to_string(k) + "]"));
          last = std::max(last, st.tracks.back().keys.back().time);
        }
      }
      if (s.contains("events")) {
        if (!s["events"].is_array()) bad(w + ".events", "expected an array");
        for (size_t k = 0; k < s["events"].size(); ++k) {
          st.events.push_back(readEvent(s["events"][k], w + ".events[" + std::to_string(k) + "]", ctx.rt));
          last = std::max(last, st.events.back().time);
        }
        // Events may be listed in any order; the stable sort keeps those with equal times in the
        // order they were written.
        std::stable_sort(st.events.begin(), st.events.end(),
                         [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
      }
      st.duration = last;
      // A written duration replaces the derived one, even when it is shorter than the last key or
      // event.
      if (s.contains("duration")) {
        st.duration = number(s["duration"], w + ".duration");
        if (st.duration < 0) bad(w + ".duration", "not negative");
      }
      // Checked after both ways of setting the duration, so a loop whose keys all sit at time 0 is
      // refused unless it states a duration.
      if (st.loop && st.duration <= 0) bad(w, "a looping state needs a duration above 0");
      c.states.push_back(std::move(st));
    }
  }
  if (j.contains("entry")) {
    std::string e = text(j["entry"], "entry");
    c.entry = c.stateIndex(e);
    if (c.entry < 0) bad("entry", "no state '" + e + "'");
  }
  if (j.contains("transitions")) {
    const json& ts = j["transitions"];
    if (!ts.is_array()) bad("transitions", "expected an array");
    for (size_t i = 0; i < ts.size(); ++i) {
      std::string w = "transitions[" + std::to_string(i) + "]";
      const json& t = ts[i];
      if (!t.is_object()) bad(w, "a transition is an object");
      onlyKeys(t, w, {"from", "to", "when", "afterEnd"});
      AnimTransition tr;
      // A missing "from" means the same as "*": tr.from keeps its default and no state is looked
      // up.
      std::string from = t.contains("from") ? text(t["from"], w + ".from") : "*";
      if (from != "*") {
        tr.from = c.stateIndex(from);
        if (tr.from < 0) bad(w + ".from", "no state '" + from + "'");
      }
      if (!t.contains("to")) bad(w, "a transition needs \"to\"");
      std::string to = text(t["to"], w + ".to");
      tr.to = c.stateIndex(to);
      if (tr.to < 0) bad(w + ".to", "no state '" + to + "'");
      if (t.contains("afterEnd")) {
        if (!t["afterEnd"].is_boolean()) bad(w + ".afterEnd", "true or false");
        tr.afterEnd = t["afterEnd"].get<bool>();
      }
      if (t.contains("when")) {
        if (!t["when"].is_object()) bad(w + ".when", "an object of parameter: true|false");
        for (auto& [name, val] : t["when"].items()) {
          int p = c.parameterIndex(name);
          if (p < 0) bad(w + ".when", "no parameter '" + name + "'");
          if (!val.is_boolean()) bad(w + ".when." + name, "true or false");
          tr.when.emplace_back(p, val.get<bool>());
        }
      }
      // An empty "when" object counts as no condition, so it passes only together with a true
      // "afterEnd".
      if (tr.when.empty() && !tr.afterEnd) bad(w, "a transition needs \"when\" or \"afterEnd\"");
      c.transitions.push_back(std::move(tr));
    }
  }
  v = std::move(c);
}

// Gives a short summary of names, such as states [Idle, Walk], parameters [open], and not JSON
// that read would accept.
std::string Codec<AnimController>::write(const AnimController& v) {
  std::string s = "states [";
  for (size_t i = 0; i < v.states.size(); ++i) s += (i ? ", " : "") + v.states[i].name;
  s += "], parameters [";
  for (size_t i = 0; i < v.parameters.size(); ++i) s += (i ? ", " : "") + v.parameters[i].first;
  return s + "]";
}

}  // namespace eng
