/*
 * Reads field values held by either of two JSON libraries, writes floats as short text and finds
 * objects by console path. A FieldValue is a bare pointer plus the flag parsed_, and each accessor
 * tests that flag to choose rapidjson or nlohmann-json, so the pointer and the flag must agree.
 * Values are read in place, and a copy is made only by toJson() and dump(), which converts first.
 * The path lookup walks the live scene from its roots and answers null when a segment matches
 * nothing.
 */
#include "engine/core/Codec.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <sstream>

#include "engine/core/Runtime.h"

namespace eng {

namespace {
using ParsedValue = rapidjson::Value;
const ParsedValue& pv(const void* p) { return *static_cast<const ParsedValue*>(p); }
const nlohmann::json& jv(const void* p) { return *static_cast<const nlohmann::json*>(p); }

// Copies a whole subtree by recursion. The unsigned test comes first because a small positive
// number passes both integer tests: 5 becomes unsigned, -5 signed and 1.5 a double, the same kinds
// nlohmann-json picks when it parses the text itself.
nlohmann::json parsedToJson(const ParsedValue& v) {
  switch (v.GetType()) {
    case rapidjson::kNullType: return nullptr;
    case rapidjson::kFalseType: return false;
    case rapidjson::kTrueType: return true;
    case rapidjson::kStringType: return std::string(v.GetString(), v.GetStringLength());
    case rapidjson::kNumberType:
      if (v.IsUint64()) return v.GetUint64();
      if (v.IsInt64()) return v.GetInt64();
      return v.GetDouble();
    case rapidjson::kArrayType: {
      nlohmann::json a = nlohmann::json::array();
      a.get_ref<nlohmann::json::array_t&>().reserve(v.Size());
      for (const ParsedValue& e : v.GetArray()) a.push_back(parsedToJson(e));
      return a;
    }
    case rapidjson::kObjectType: {
      nlohmann::json o = nlohmann::json::object();
      for (const auto& m : v.GetObject())
        o[std::string(m.name.GetString(), m.name.GetStringLength())] = parsedToJson(m.value);
      return o;
    }
  }
  return nullptr;
}
}  // namespace

// Numbers as a json copy holds them: a whole number of zero or more is
// unsigned, a negative one signed, anything else a double.
bool FieldValue::isNull() const { return parsed_ ? pv(p_).IsNull() : jv(p_).is_null(); }
bool FieldValue::isBool() const { return parsed_ ? pv(p_).IsBool() : jv(p_).is_boolean(); }
bool FieldValue::getBool() const { return parsed_ ? pv(p_).GetBool() : jv(p_).get<bool>(); }
bool FieldValue::isString() const { return parsed_ ? pv(p_).IsString() : jv(p_).is_string(); }
// The view points into the string the value already holds, so it ends with that document. Callers
// check isString() first.
std::string_view FieldValue::string() const {
  if (parsed_) return {pv(p_).GetString(), pv(p_).GetStringLength()};
  return jv(p_).get_ref<const std::string&>();
}
bool FieldValue::isNumber() const { return parsed_ ? pv(p_).IsNumber() : jv(p_).is_number(); }
// Goes by how the number was written: 2 is an integer, while 2.0 is a double in both libraries and
// is refused by integer fields.
bool FieldValue::isInteger() const { return parsed_ ? pv(p_).IsUint64() || pv(p_).IsInt64() : jv(p_).is_number_integer(); }
bool FieldValue::isUnsigned() const { return parsed_ ? pv(p_).IsUint64() : jv(p_).is_number_unsigned(); }
unsigned long long FieldValue::getUnsigned() const {
  return parsed_ ? pv(p_).GetUint64() : jv(p_).get<unsigned long long>();
}
long long FieldValue::getInteger() const { return parsed_ ? pv(p_).GetInt64() : jv(p_).get<long long>(); }
double FieldValue::getDouble() const { return parsed_ ? pv(p_).GetDouble() : jv(p_).get<double>(); }
bool FieldValue::isArray() const { return parsed_ ? pv(p_).IsArray() : jv(p_).is_array(); }
size_t FieldValue::size() const { return parsed_ ? pv(p_).Size() : jv(p_).size(); }
FieldValue FieldValue::operator[](size_t i) const {
  // The element's own address is wrapped, so nothing is copied and the result lives as long as the
  // document. The index must be below size().
  if (parsed_) return FieldValue(static_cast<const void*>(&pv(p_)[static_cast<rapidjson::SizeType>(i)]));
  return FieldValue(jv(p_)[i]);
}
nlohmann::json FieldValue::toJson() const { return parsed_ ? parsedToJson(pv(p_)) : jv(p_); }
std::string FieldValue::dump() const { return toJson().dump(); }

std::string formatFloat(double v) {
  char buf[64];
  // Narrowing comes first, so the shortest text is sought for the float: 0.1f held in a double
  // prints as 0.1, not 0.10000000149011612.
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
  // NaN never equals itself, so the read-back test below could not succeed for it.
  if (std::isnan(f)) return std::signbit(f) ? "-nan" : "nan";
  if (std::isinf(f)) return f < 0 ? "-inf" : "inf";
  char sci[64];
  int digits = 1;
  // Tries one to eight digits and stops at the first text that reads back equal. Nine digits are
  // enough for every float, so that case needs no test.
  for (; digits < 9; ++digits) {
    std::snprintf(sci, sizeof sci, "%.*e", digits - 1, static_cast<double>(f));
    if (std::strtof(sci, nullptr) == f) break;
  }
  if (digits == 9) std::snprintf(sci, sizeof sci, "%.8e", static_cast<double>(f));
  const char* e = std::strchr(sci, 'e');
  int exp = std::atoi(e + 1);
  char fixed[400];  // a whole number is written with all its digits, as to_chars does
  // The decimals left after shifting by the exponent. 1500 gives 1.5e+03 with two digits, so
  // max(0, 2-1-3) = 0 decimals and "1500". For 0.1 it is 1-1+1 = 1.
  std::snprintf(fixed, sizeof fixed, "%.*f", std::max(0, digits - 1 - exp), static_cast<double>(f));
  // A tie goes to fixed notation. 100000 takes six characters against five for 1e+05, so it is
  // written as 1e+05.
  return std::string(std::strlen(fixed) <= std::strlen(sci) ? fixed : sci);
}

std::string describeObject(const Object* o) { return o ? o->path() : std::string("none"); }
std::string describeRef(const Object* o) { return describeObject(o); }
std::string describeRef(const Component* c) {
  return c ? c->object().path() + " (" + c->typeName() + ")" : std::string("none");
}

// Matches the exact class only: a component of a derived class is not found. Destroyed components
// can still be in the list and are passed over.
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
  // Visits a parent before its children and goes below objects that fail the test. Once found is
  // set, the remaining calls return at once.
  std::function<void(Object&)> walk = [&](Object& o) {
    if (found) return;
    if (!activeOnly || o.activeInHierarchy()) {
      for (auto& c : o.components()) {
        if (c->destroyed()) continue;
        // The name comparison also serves classes that are not registered, for which t is null.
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
  // Empty segments are dropped, so "/A//B" means the same as "A/B", and a path of slashes alone
  // names nothing.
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
    // Later segments dereference cur, so a failed step has to end the search here.
    if (!cur) return nullptr;
  }
  return cur;
}

}  // namespace eng
