#include "engine/core/Codec.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <sstream>

#include "engine/core/Runtime.h"

namespace eng {

std::string formatFloat(double v) {
  char buf[64];
  float f = static_cast<float>(v);
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
  (void)buf;
  return formatFloatPrintf(f);
#else
  auto r = std::to_chars(buf, buf + sizeof buf, f);
  return std::string(buf, r.ptr);
#endif
}

// As std::to_chars(float) writes it: the fewest significant digits that read
// back as the same float, in fixed notation unless scientific is shorter.
std::string formatFloatPrintf(float f) {
  if (std::isnan(f)) return std::signbit(f) ? "-nan" : "nan";
  if (std::isinf(f)) return f < 0 ? "-inf" : "inf";
  char sci[64];
  int digits = 1;
  for (; digits < 9; ++digits) {
    std::snprintf(sci, sizeof sci, "%.*e", digits - 1, static_cast<double>(f));
    if (std::strtof(sci, nullptr) == f) break;
  }
  if (digits == 9) std::snprintf(sci, sizeof sci, "%.8e", static_cast<double>(f));
  const char* e = std::strchr(sci, 'e');
  int exp = std::atoi(e + 1);
  char fixed[400];  // a whole number is written with all its digits, as to_chars does
  std::snprintf(fixed, sizeof fixed, "%.*f", std::max(0, digits - 1 - exp), static_cast<double>(f));
  return std::string(std::strlen(fixed) <= std::strlen(sci) ? fixed : sci);
}

std::string describeObject(const Object* o) { return o ? o->path() : std::string("none"); }
std::string describeRef(const Object* o) { return describeObject(o); }
std::string describeRef(const Component* c) {
  return c ? c->object().path() + " (" + c->typeName() + ")" : std::string("none");
}

Component* findComponentOfType(Object& o, const std::type_info& t) {
  for (auto& c : o.components())
    if (!c->destroyed() && typeid(*c) == t) return c.get();
  return nullptr;
}

bool hasComponentOfType(Object& o, const std::type_info& t) { return findComponentOfType(o, t) != nullptr; }

namespace {

Object* firstWithComponent(Runtime& rt, const std::string& cls, bool activeOnly) {
  const TypeInfo* t = rt.types().find(cls);
  Object* found = nullptr;
  std::function<void(Object&)> walk = [&](Object& o) {
    if (found) return;
    if (!activeOnly || o.activeInHierarchy()) {
      for (auto& c : o.components()) {
        if (c->destroyed()) continue;
        if ((t && rt.types().of(*c) == t) || c->typeName() == cls) {
          found = &o;
          return;
        }
      }
    }
    for (auto& ch : o.children()) walk(*ch);
  };
  for (auto& r : rt.roots()) walk(*r);
  return found;
}

}  // namespace

// PATH: names from a root of the scene (or an object that survives loads)
// separated by '/'; "#N" picks child N; "@Class" names the first object (in
// scene order) active in the hierarchy with a component of that class, or
// the first with one when none is active.
Object* resolveObjectPath(Runtime& rt, const std::string& path) {
  std::vector<std::string> segs;
  std::stringstream ss(path);
  std::string seg;
  while (std::getline(ss, seg, '/'))
    if (!seg.empty()) segs.push_back(seg);
  if (segs.empty()) return nullptr;
  Object* cur = nullptr;
  for (size_t i = 0; i < segs.size(); ++i) {
    const std::string& s = segs[i];
    if (i == 0) {
      if (s[0] == '@') {
        cur = firstWithComponent(rt, s.substr(1), true);
        if (!cur) cur = firstWithComponent(rt, s.substr(1), false);
      } else if (s[0] == '#') {
        size_t n = 0;
        auto r = std::from_chars(s.data() + 1, s.data() + s.size(), n);
        if (r.ec != std::errc() || n >= rt.roots().size()) return nullptr;
        cur = rt.roots()[n].get();
      } else {
        for (auto& r : rt.roots())
          if (r->name == s && !r->destroyed()) {
            cur = r.get();
            break;
          }
      }
    } else if (s[0] == '#') {
      size_t n = 0;
      auto r = std::from_chars(s.data() + 1, s.data() + s.size(), n);
      if (r.ec != std::errc() || n >= cur->childCount()) return nullptr;
      cur = &cur->child(n);
    } else {
      cur = cur->findChild(s);
    }
    if (!cur) return nullptr;
  }
  return cur;
}

}  // namespace eng
