/*
 * Runs text commands against the live runtime and returns their output as text. A line is split
 * into words, the first word picks a handler from commands_, and the handler writes to a stream
 * that run() closes with "ok" or an error line. Handlers report failure by throwing, so they need
 * no error path of their own. Commands that wait either step frames themselves or pass the wait to
 * waitHandler_ when one is set. The get and set commands also consult getters_ and setters_, which
 * extend the words they accept.
 */
#include "engine/core/Console.h"

#include <cmath>
#include <sstream>

#include "engine/core/PrefStore.h"
#include "engine/core/Runtime.h"

namespace eng {

Console::Console(Runtime& rt) : rt_(rt) {
  // The default step is one frame of 1/60 s, so "frames 60" asks for one second of play in steps
  // of fixed length, however fast the machine is.
  frameStep_ = [this] { rt_.frame(1.0 / 60.0); };
  addBuiltins();
}

void Console::add(const std::string& name, const std::string& usage, Handler h) {
  // A name that is already present is replaced, so a later add() can override a built-in command.
  commands_[name] = Command{usage, std::move(h)};
}

void Console::stepFrame() { frameStep_(); }

// Quotes only switch splitting off and on; they do not end a word, so a"b c"d is the single word
// ab cd. There is no escape for a quote character.
Console::Args Console::split(const std::string& line) {
  Args out;
  std::string cur;
  // have records that a word has begun even if it holds no characters. Without it the argument ""
  // would vanish instead of being passed as an empty string.
  bool quoted = false, have = false;
  for (char ch : line) {
    if (ch == '"') {
      quoted = !quoted;
      have = true;
    } else if (!quoted && (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n')) {
      if (have) out.push_back(cur);
      cur.clear();
      have = false;
    } else {
      cur += ch;
      have = true;
    }
  }
  if (quoted) throw ConsoleError("unclosed quote");
  if (have) out.push_back(cur);
  return out;
}

std::string Console::run(const std::string& line) {
  std::ostringstream out;
  try {
    Args a = split(line);
    // A blank line or a comment succeeds without doing anything. The first word may be an empty
    // string (from ""), and reading its index 0 is still valid because std::string ends in a null
    // character.
    if (a.empty() || a[0][0] == '#') return "ok\n";
    auto it = commands_.find(a[0]);
    if (it == commands_.end()) throw ConsoleError("unknown command '" + a[0] + "' (try help)");
    // Handlers get the arguments without the command's name, so their a[0] is the first argument.
    Args rest(a.begin() + 1, a.end());
    it->second.fn(rt_, rest, out);
    // A scene change the command asked for is carried out before the answer, so the next command
    // already works on the new scene.
    rt_.applyPendingSceneChange();
    out << "ok\n";
  } catch (const std::exception& e) {
    // A command can ask for a scene change and then throw, so the change is applied on this path
    // too. Output written before the failure stays in the answer, ahead of the error line.
    rt_.applyPendingSceneChange();
    out << "error: " << e.what() << "\n";
  }
  return out.str();
}

// Turns a null lookup into an error, so handlers can use the reference without a check.
Object& Console::object(const std::string& path) const {
  Object* o = resolveObjectPath(rt_, path);
  if (!o) throw ConsoleError("no object at " + path);
  return *o;
}

Component& Console::component(Object& o, const std::string& type) const {
  Component* c = o.getComponentByType(type);
  if (!c) throw ConsoleError(o.path() + " has no component " + type);
  return *c;
}

// Parses as long long and then narrows, so 3000000000 is refused instead of wrapping. Empty text
// and numbers too big for long long throw inside stoll and give the same message.
int Console::toInt(const std::string& s) {
  size_t used = 0;
  long long v = 0;
  try {
    v = std::stoll(s, &used);
  } catch (const std::exception&) {
    throw ConsoleError("not an integer: " + s);
  }
  // stoll stops at the first character it can't use. Comparing used with the length is what
  // refuses "12abc".
  if (used != s.size() || v < INT32_MIN || v > INT32_MAX) throw ConsoleError("not an integer: " + s);
  return static_cast<int>(v);
}

double Console::toNumber(const std::string& s) {
  size_t used = 0;
  double v = 0;
  try {
    v = std::stod(s, &used);
  } catch (const std::exception&) {
    throw ConsoleError("not a number: " + s);
  }
  // stod accepts "inf" and "nan" as numbers, so the finite test is needed to keep them out of
  // positions, waits and the time scale.
  if (used != s.size() || !std::isfinite(v)) throw ConsoleError("not a number: " + s);
  return v;
}

namespace {

// The longest wait one command may ask for: a day of play.
constexpr int kMaxWaitSeconds = 24 * 60 * 60;

// Checks only the number of arguments, both bounds included. Handlers call it first, since they
// index into a without further tests.
void need(const Console::Args& a, size_t lo, size_t hi, const char* usage) {
  if (a.size() < lo || a.size() > hi) throw ConsoleError(std::string("usage: ") + usage);
}

std::string vec(const Vec3& v) { return formatFloat(v.x) + " " + formatFloat(v.y) + " " + formatFloat(v.z); }

}  // namespace

void Console::addBuiltins() {
  add("help", "help", [this](Runtime&, const Args&, std::ostream& out) {
    for (auto& [n, c] : commands_) out << c.usage << "\n";
  });
  add("load", "load SCENE", [](Runtime& rt, const Args& a, std::ostream&) {
    need(a, 1, 1, "load SCENE");
    std::string err = rt.loadSceneNow(a[0]);
    if (!err.empty()) throw ConsoleError(err);
  });
  add("frames", "frames N", [this](Runtime& rt, const Args& a, std::ostream&) {
    need(a, 1, 1, "frames N");
    int n = toInt(a[0]);
    if (n < 0) throw ConsoleError("frames N needs N >= 0");
    // The limit is 86400 * 60 = 5184000 frames, which fits an int. It counts 60 frames to the
    // second, as the default step does.
    if (n > kMaxWaitSeconds * 60)
      throw ConsoleError("frames N needs N <= " + std::to_string(kMaxWaitSeconds * 60) + " (a day of play)");
    // The handler takes a frame count and a number of seconds, and -1 marks the one not in use.
    // With a handler set, this command steps no frames itself.
    if (waitHandler_) return waitHandler_(n, -1);
    // A quit requested during one of the frames ends the wait early, and the command still answers
    // ok.
    for (int i = 0; i < n && !rt.quitRequested(); ++i) stepFrame();
  });
  add("seconds", "seconds S", [this](Runtime& rt, const Args& a, std::ostream&) {
    need(a, 1, 1, "seconds S");
    double s = toNumber(a[0]);
    if (s < 0) throw ConsoleError("seconds S needs S >= 0");
    if (s > kMaxWaitSeconds)
      throw ConsoleError("seconds S needs S <= " + std::to_string(kMaxWaitSeconds) + " (a day of play)");
    if (waitHandler_) return waitHandler_(-1, s);
    // Waits by the runtime's real time, not by counting frames. The 1e-9 allows for rounding:
    // sixty steps of 1/60 can add up to just under 1, which would otherwise cost an extra frame.
    double start = rt.realTime();
    while (rt.realTime() - start + 1e-9 < s && !rt.quitRequested()) stepFrame();
  });
  add("key", "key back|up|down|left|right|w|a|s|d|e|space|q|g|c|p|enter|shift [down|up]",
      [this](Runtime& rt, const Args& a, std::ostream&) {
        need(a, 1, 2, "key NAME [down|up]");
        // Several names may stand for one key, as "back" and "escape" do. The search below ends at
        // the first match, so names must be unique but keys need not be.
        static const std::pair<const char*, Key> names[] = {{"back", Key::Back},
                                                            {"escape", Key::Back},
                                                            {"up", Key::Up},
                                                            {"down", Key::Down},
                                                            {"left", Key::Left},
                                                            {"right", Key::Right},
                                                            {"w", Key::W},
                                                            {"a", Key::A},
                                                            {"s", Key::S},
                                                            {"d", Key::D},
                                                            {"e", Key::E},
                                                            {"space", Key::Space},
                                                            {"q", Key::Q},
                                                            {"g", Key::G},
                                                            {"c", Key::C},
                                                            {"p", Key::P},
                                                            {"enter", Key::Enter},
                                                            {"f11", Key::F11},
                                                            {"console", Key::Console},
                                                            {"shift", Key::Shift},
                                                            {"z", Key::Z},
                                                            {"x", Key::X}};
        for (auto& [n, k] : names) {
          if (a[0] != n) continue;
          if (a.size() == 1) {
            // A press seen by the next frame, released on the one after.
            rt.input().pressOnce(k);
          } else if (a[1] == "down") {
            rt.input().setKey(k, true);
          } else if (a[1] == "up") {
            rt.input().setKey(k, false);
          } else {
            throw ConsoleError("key NAME [down|up]");
          }
          return;
        }
        throw ConsoleError("unknown key " + a[0]);
      });
  add("device", "device [keyboard|touch|gamepad]", [](Runtime& rt, const Args& a, std::ostream& out) {
    need(a, 0, 1, "device [keyboard|touch|gamepad]");
    static const std::pair<const char*, Input::Device> names[] = {
        {"keyboard", Input::Device::KeyboardMouse}, {"touch", Input::Device::Touch}, {"gamepad", Input::Device::Gamepad}};
    if (a.size() == 1) {
      // The assignment happens inside the search, so an unknown name leaves the current device as
      // it was and is then reported.
      bool known = false;
      for (auto& [n, d] : names)
        if (a[0] == n) rt.input().device = d, known = true;
      if (!known) throw ConsoleError("unknown device " + a[0] + " (keyboard, touch or gamepad)");
    }
    // Runs after a change as well as for a plain query, so the answer always shows the device now
    // in force.
    for (auto& [n, d] : names)
      if (rt.input().device == d) out << n << "\n";
  });
  add("call", "call PATH COMPONENT OPERATION [ARG]", [this](Runtime& rt, const Args& a, std::ostream&) {
    need(a, 3, 4, "call PATH COMPONENT OPERATION [ARG]");
    Component& c = component(object(a[0]), a[1]);
    // A component whose class is not registered has no type information and is treated as having
    // no operations.
    const OpInfo* op = c.typeInfo() ? c.typeInfo()->op(a[2]) : nullptr;
    if (!op) throw ConsoleError(a[1] + " has no operation " + a[2]);
    // Both arguments are passed on whatever the operation takes. The one it does not use stays 0
    // or empty.
    int iarg = 0;
    std::string sarg;
    // The count is checked against the operation's kind before conversion, so a[3] is read only
    // when it exists.
    if (op->arg == ArgKind::None && a.size() == 4) throw ConsoleError(a[2] + " takes no argument");
    if (op->arg != ArgKind::None && a.size() != 4) throw ConsoleError(a[2] + " needs an argument");
    if (op->arg == ArgKind::Int) iarg = toInt(a[3]);
    if (op->arg == ArgKind::String) sarg = a[3];
    // A fault inside the operation is logged by the guard; the command reports it too.
    if (!rt.callOperation(c, a[2], op->arg, iarg, sarg)) throw ConsoleError(rt.log().all().back());
  });
  add("get",
      "get PATH [active|activeInHierarchy|position|rotation|localPosition|scale|name|tag|children|COMPONENT.FIELD|WORD]",
      [this](Runtime& rt, const Args& a, std::ostream& out) {
        need(a, 1, 2, "get PATH [what]");
        Object& o = object(a[0]);
        // Without a second word the command reports the object's own active flag, which can be
        // true while an inactive parent keeps it inactive in the hierarchy.
        std::string w = a.size() > 1 ? a[1] : "active";
        if (w == "active") out << (o.activeSelf() ? "true" : "false") << "\n";
        else if (w == "activeInHierarchy") out << (o.activeInHierarchy() ? "true" : "false") << "\n";
        else if (w == "position") out << vec(o.position()) << "\n";
        else if (w == "localPosition") out << vec(o.localPosition()) << "\n";
        else if (w == "rotation") out << vec(o.eulerAngles()) << "\n";
        else if (w == "scale") out << vec(o.localScale()) << "\n";
        else if (w == "name") out << o.name << "\n";
        else if (w == "tag") out << o.tag() << "\n";
        else if (w == "path") out << o.path() << "\n";
        else if (w == "children") {
          for (size_t i = 0; i < o.childCount(); ++i) out << "#" << i << " " << o.child(i).name << "\n";
        } else if (w == "components") {
          for (auto& c : o.components())
            if (!c->destroyed()) out << c->typeName() << (c->enabled() ? "" : " (disabled)") << "\n";
        } else if (auto g = getters_.find(w); g != getters_.end()) {
          g->second(rt, o, out);
        } else if (auto dot = w.find('.'); dot != std::string::npos) {
          Component& c = component(o, w.substr(0, dot));
          std::string field = w.substr(dot + 1);
          // The enabled flag is kept by Component itself, so it is answered before the registered
          // fields are searched and works for unregistered classes too.
          if (field == "enabled") {
            out << (c.enabled() ? "true" : "false") << "\n";
            return;
          }
          const FieldInfo* f = c.typeInfo() ? c.typeInfo()->field(field) : nullptr;
          if (!f) throw ConsoleError(w.substr(0, dot) + " has no field " + field);
          out << f->write(c) << "\n";
        } else {
          throw ConsoleError("cannot get '" + w + "'");
        }
      });
  add("set", "set PATH COMPONENT.FIELD VALUE | set PATH active true|false | set PATH WORD VALUE",
      [this](Runtime& rt, const Args& a, std::ostream& out) {
        // Exactly three arguments, so a value with spaces must be quoted: a vector field is set
        // with "1 2 3" as one word.
        need(a, 3, 3, "set PATH COMPONENT.FIELD VALUE");
        Object& o = object(a[0]);
        const std::string& w = a[1];
        if (w == "active") {
          if (a[2] != "true" && a[2] != "false") throw ConsoleError("active is true or false");
          o.setActive(a[2] == "true");
        } else if (auto s = setters_.find(w); s != setters_.end()) {
          s->second(rt, o, a[2], out);
        } else if (auto dot = w.find('.'); dot != std::string::npos) {
          Component& c = component(o, w.substr(0, dot));
          std::string field = w.substr(dot + 1);
          if (field == "enabled") {
            if (a[2] != "true" && a[2] != "false") throw ConsoleError("enabled is true or false");
            // Goes through setEnabled() so that the runtime is told of the change and the
            // component's lists and hooks follow.
            c.setEnabled(a[2] == "true");
            return;
          }
          const FieldInfo* f = c.typeInfo() ? c.typeInfo()->field(field) : nullptr;
          if (!f) throw ConsoleError(w.substr(0, dot) + " has no field " + field);
          // A value that does not fit throws a FieldError from the codec, which run() turns into
          // the error line.
          f->parse(c, a[2], rt);
        } else {
          throw ConsoleError("cannot set '" + w + "'");
        }
      });
  add("static", "static get CLASS.FIELD | static set CLASS.FIELD VALUE | static list",
      [](Runtime& rt, const Args& a, std::ostream& out) {
        // A loose bound shared by the three forms; the exact count for get and set is tested
        // further down.
        need(a, 1, 3, "static get|set|list ...");
        if (a[0] == "list") {
          for (auto& n : rt.types().staticNames()) out << n << "\n";
          return;
        }
        if (a.size() < 2) throw ConsoleError("static get CLASS.FIELD");
        const auto* s = rt.types().findStatic(a[1]);
        if (!s) throw ConsoleError("no static " + a[1]);
        if (a[0] == "get" && a.size() == 2) out << s->get() << "\n";
        else if (a[0] == "set" && a.size() == 3) s->set(a[2], rt);
        else throw ConsoleError("static get CLASS.FIELD | static set CLASS.FIELD VALUE");
      });
  add("prefs", "prefs get KEY | prefs set KEY int|float VALUE | prefs has KEY | prefs dump | prefs status",
      [](Runtime& rt, const Args& a, std::ostream& out) {
        need(a, 1, 4, "prefs get|set|has|dump|status");
        PrefStore& p = rt.prefs();
        if (a[0] == "status" && a.size() == 1) {
          p.retry();  // report what holds now, not at the last failed write
          out << p.statusLine() << "\n";
        } else if (a[0] == "dump" && a.size() == 1) {
          for (auto& e : p.dump())
            out << e.key << " " << (e.isFloat ? "float " + formatFloat(e.f) : "int " + std::to_string(e.i)) << "\n";
        } else if (a[0] == "get" && a.size() == 2) {
          // The store has separate int and float readers, so the entry's kind is looked up first.
          // A key that is not stored leaves this false and is read as an int.
          bool isFloat = false;
          for (auto& e : p.dump())
            if (e.key == a[1]) isFloat = e.isFloat;
          out << (isFloat ? formatFloat(p.getFloat(a[1])) : std::to_string(p.getInt(a[1]))) << "\n";
        } else if (a[0] == "has" && a.size() == 2) {
          out << (p.hasKey(a[1]) ? "true" : "false") << "\n";
        } else if (a[0] == "set" && a.size() == 4) {
          bool saved = true;
          if (a[2] == "int") {
            saved = p.setInt(a[1], toInt(a[3]));
          } else if (a[2] == "float") {
            double v = toNumber(a[3]);
            // A number can be finite as a double and still too large for a float: 1e300 passes
            // toNumber() but is refused here.
            if (!std::isfinite(static_cast<float>(v))) throw ConsoleError("not a finite float: " + a[3]);
            saved = p.setFloat(a[1], static_cast<float>(v));
          } else {
            throw ConsoleError("prefs set KEY int|float VALUE");
          }
          // The value is kept in memory either way; the answer says whether it is on disk.
          if (!saved) throw ConsoleError(p.status().why + " (the value is kept and saved when writing works again)");
        } else {
          throw ConsoleError("prefs get KEY | prefs set KEY int|float VALUE | prefs has KEY | prefs dump");
        }
      });
  add("move", "move PATH X Y Z", [this](Runtime&, const Args& a, std::ostream&) {
    need(a, 4, 4, "move PATH X Y Z");
    Object& o = object(a[0]);
    // All three numbers are converted before the call, so a bad coordinate leaves the object where
    // it was.
    o.setPosition(Vec3(toNumber(a[1]), toNumber(a[2]), toNumber(a[3])));
  });
  add("turn", "turn PATH X Y Z (world Euler angles, degrees)", [this](Runtime&, const Args& a, std::ostream&) {
    need(a, 4, 4, "turn PATH X Y Z");
    object(a[0]).setEulerAngles(Vec3(toNumber(a[1]), toNumber(a[2]), toNumber(a[3])));
  });
  add("log", "log", [](Runtime& rt, const Args& a, std::ostream& out) {
    need(a, 0, 0, "log");
    for (auto& l : rt.log().takeNew()) out << l << "\n";
  });
  add("scene", "scene", [](Runtime& rt, const Args& a, std::ostream& out) {
    need(a, 0, 0, "scene");
    out << rt.sceneName() << "\n";
  });
  add("timescale", "timescale [VALUE]", [](Runtime& rt, const Args& a, std::ostream& out) {
    need(a, 0, 1, "timescale [VALUE]");
    if (a.size() == 1) {
      double v = toNumber(a[0]);
      // Zero is accepted; only values below it are refused.
      if (v < 0) throw ConsoleError("the time scale cannot be negative");
      rt.setTimeScale(v);
    } else {
      out << formatFloat(rt.timeScale()) << "\n";
    }
  });
  add("time", "time", [](Runtime& rt, const Args& a, std::ostream& out) {
    need(a, 0, 0, "time");
    out << "game " << formatFloat(rt.time()) << " real " << formatFloat(rt.realTime()) << " frame " << rt.frameCount()
        << "\n";
  });
  add("tree", "tree [PATH]", [this](Runtime& rt, const Args& a, std::ostream& out) {
    need(a, 0, 1, "tree [PATH]");
    // Prints each object before its children, two spaces deeper per level. The mark shows the
    // object's own flag, so a child of an inactive parent carries none unless it is switched off
    // itself.
    std::function<void(const Object&, int)> walk = [&](const Object& o, int depth) {
      out << std::string(static_cast<size_t>(depth) * 2, ' ') << o.name << (o.activeSelf() ? "" : " (inactive)") << "\n";
      for (auto& c : o.children()) walk(*c, depth + 1);
    };
    // A given object is printed at depth 0 whatever its place in the scene; without one, every
    // root is walked.
    if (a.size() == 1) walk(object(a[0]), 0);
    else
      for (auto& r : rt.roots()) walk(*r, 0);
  });
  add("opened", "opened (the last address handed to the browser)", [](Runtime& rt, const Args& a, std::ostream& out) {
    need(a, 0, 0, "opened");
    out << rt.platform().lastOpened() << "\n";
  });
  add("quit", "quit", [this](Runtime& rt, const Args& a, std::ostream&) {
    need(a, 0, 0, "quit");
    quit_ = true;
    // The runtime must be told as well as the console, since the waiting loops above test the
    // runtime's quitRequested().
    rt.requestQuit();
  });
}

}  // namespace eng
