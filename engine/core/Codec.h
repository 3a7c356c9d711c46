// Field codecs: how a field's value is read from a content file, written for
// the console, parsed from console text and fixed up when an object is cloned.
// Specialise Codec<T> for a new value type.
#pragma once
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace eng {

class Object;
class Component;
class Runtime;

// A field value that does not fit; the loader adds file and location.
class FieldError : public std::runtime_error {
 public:
  explicit FieldError(const std::string& w) : std::runtime_error(w) {}
};

// A field's value as a content file holds it: a value of the loader's parsed
// file, read in place (no copy), or an nlohmann-json value. Codecs read
// either through it; toJson() gives a json copy for a codec that takes only
// json, and dump() the value as JSON text for an error.
class FieldValue {
 public:
  explicit FieldValue(const nlohmann::json& j) : p_(&j), parsed_(false) {}
  // A value of a file the content loader parsed (its document type).
  static FieldValue parsed(const void* value) { return FieldValue(value); }

  bool isNull() const;
  bool isBool() const;
  bool getBool() const;
  bool isString() const;
  std::string_view string() const;  // valid while the value is
  bool isNumber() const;
  bool isInteger() const;   // a whole number (signed or not), as written
  bool isUnsigned() const;  // a whole number of zero or more
  unsigned long long getUnsigned() const;
  long long getInteger() const;
  double getDouble() const;
  // The number converted to T as a json value converts it.
  template <class T>
  T number() const {
    if (isUnsigned()) return static_cast<T>(getUnsigned());
    if (isInteger()) return static_cast<T>(getInteger());
    return static_cast<T>(getDouble());
  }
  bool isArray() const;
  size_t size() const;  // elements of an array
  FieldValue operator[](size_t i) const;
  nlohmann::json toJson() const;
  std::string dump() const;

 private:
  explicit FieldValue(const void* p) : p_(p), parsed_(true) {}
  const void* p_;
  bool parsed_;
};

static_assert(!std::is_convertible_v<FieldValue, nlohmann::json>, "a FieldValue goes to a json codec only by toJson()");

// Context of one content load: references are resolved after every object
// of the file exists.
class LoadCtx {
 public:
  explicit LoadCtx(Runtime& rt) : rt(rt) {}
  virtual ~LoadCtx() = default;
  // set receives the resolved object; check returns an error text for a
  // resolved object that does not fit (empty when it fits).
  virtual void deferRef(const std::string& path, std::function<void(Object*)> set,
                        std::function<std::string(Object*)> check) = 0;
  // "Parent/*": every child of Parent, in order.
  virtual void deferChildren(const std::string& parentPath, std::function<void(const std::vector<Object*>&)> set,
                             std::function<std::string(Object*)> check) = 0;
  // The same as deferRef for a field at `slot`: set(slot, object, path) once
  // it resolves. The loader keeps it without making a function object per
  // reference; by default it goes to deferRef.
  using SlotSetter = void (*)(void* slot, Object* o, const std::string& path);
  using RefCheck = std::string (*)(Object* o);
  virtual void deferRefAt(std::string_view path, void* slot, SlotSetter set, RefCheck check) {
    std::string p(path);
    deferRef(
        p, [slot, set, p](Object* o) { set(slot, o, p); }, check);
  }
  Runtime& rt;
};

// Maps objects and components of a template to those of its copy.
struct RefRemap {
  std::function<Object*(Object*)> object;
  std::function<Component*(Component*)> component;
};

// Resolves a console path (see docs/console.md); null when it names nothing.
Object* resolveObjectPath(Runtime& rt, const std::string& path);
std::string describeObject(const Object* o);
std::string describeRef(const Object* o);
std::string describeRef(const Component* c);
std::string formatFloat(double v);
// The same text made with printf, for C++ libraries without floating-point
// std::to_chars (the web build's): formatFloat uses it there.
std::string formatFloatPrintf(float f);
Component* findComponentOfType(Object& o, const std::type_info& t);
bool hasComponentOfType(Object& o, const std::type_info& t);

template <class T, class = void>
struct Codec;

// Reads a field value with Codec<T>: in place where the codec reads a
// FieldValue, else from a json copy of it (a codec that takes only json).
template <class T>
void readFieldValue(const FieldValue& j, T& v, LoadCtx& ctx) {
  if constexpr (requires { Codec<T>::read(j, v, ctx); }) Codec<T>::read(j, v, ctx);
  else Codec<T>::read(j.toJson(), v, ctx);
}

template <class T>
struct Codec<T, std::enable_if_t<std::is_arithmetic_v<T>>> {
  static void read(const FieldValue& j, T& v, LoadCtx&) {
    if constexpr (std::is_same_v<T, bool>) {
      if (!j.isBool()) throw FieldError("expected true or false, got " + j.dump());
      v = j.getBool();
    } else if constexpr (std::is_integral_v<T>) {
      if (!j.isInteger()) throw FieldError("expected an integer, got " + j.dump());
      // Out of the field's range is an error, not a value wrapped around.
      bool inRange = j.isUnsigned() ? j.getUnsigned() <= static_cast<unsigned long long>(std::numeric_limits<T>::max())
                                    : std::in_range<T>(j.getInteger());
      if (!inRange)
        throw FieldError("integer out of range (" + std::to_string(std::numeric_limits<T>::min()) + " to " +
                         std::to_string(std::numeric_limits<T>::max()) + "), got " + j.dump());
      v = j.number<T>();
    } else {
      if (!j.isNumber()) throw FieldError("expected a number, got " + j.dump());
      v = j.number<T>();
      if (!std::isfinite(v)) throw FieldError("number too large for the field, got " + j.dump());
    }
  }
  static void read(const nlohmann::json& j, T& v, LoadCtx& ctx) { read(FieldValue(j), v, ctx); }
  static std::string write(const T& v) {
    if constexpr (std::is_same_v<T, bool>) return v ? "true" : "false";
    else if constexpr (std::is_integral_v<T>) return std::to_string(v);
    else return formatFloat(v);
  }
  static void parse(const std::string& s, T& v, Runtime&) {
    if constexpr (std::is_same_v<T, bool>) {
      if (s == "true" || s == "1") v = true;
      else if (s == "false" || s == "0") v = false;
      else throw FieldError("expected true or false: " + s);
    } else {
      size_t used = 0;
      T parsed{};
      try {
        if constexpr (std::is_integral_v<T>) {
          long long n = std::stoll(s, &used);
          if (!std::in_range<T>(n)) throw FieldError("integer out of range: " + s);
          parsed = static_cast<T>(n);
        } else {
          parsed = static_cast<T>(std::stod(s, &used));
          if (!std::isfinite(parsed)) throw FieldError("not a finite number: " + s);
        }
      } catch (const FieldError&) {
        throw;
      } catch (const std::exception&) {
        throw FieldError("not a number: " + s);
      }
      if (used != s.size()) throw FieldError("not a number: " + s);
      v = parsed;
    }
  }
  static void remap(T&, const RefRemap&) {}
};

template <>
struct Codec<std::string> {
  static void read(const FieldValue& j, std::string& v, LoadCtx&) {
    if (!j.isString()) throw FieldError("expected a string, got " + j.dump());
    v.assign(j.string());
  }
  static void read(const nlohmann::json& j, std::string& v, LoadCtx& ctx) { read(FieldValue(j), v, ctx); }
  static std::string write(const std::string& v) { return v; }
  static void parse(const std::string& s, std::string& v, Runtime&) { v = s; }
  static void remap(std::string&, const RefRemap&) {}
};

template <class V, int N>
struct VecCodec {
  static void read(const FieldValue& j, V& v, LoadCtx&) {
    if constexpr (N == 4) {
      if (j.isString()) {  // "#rrggbb" or "#rrggbbaa"
        v = parseColor(std::string(j.string()));
        return;
      }
      if (j.isArray() && j.size() == 3) {
        for (int i = 0; i < 3; ++i) v[i] = num(j[static_cast<size_t>(i)]);
        v[3] = 1;
        return;
      }
    }
    if (!j.isArray() || j.size() != N)
      throw FieldError("expected an array of " + std::to_string(N) + " numbers, got " + j.dump());
    for (int i = 0; i < N; ++i) v[i] = num(j[static_cast<size_t>(i)]);
  }
  static void read(const nlohmann::json& j, V& v, LoadCtx& ctx) { read(FieldValue(j), v, ctx); }
  static float num(const FieldValue& e) {
    if (!e.isNumber()) throw FieldError("expected a number, got " + e.dump());
    float f = e.number<float>();
    if (!std::isfinite(f)) throw FieldError("number too large for a float, got " + e.dump());
    return f;
  }
  static float num(const nlohmann::json& e) { return num(FieldValue(e)); }
  static V parseColor(const std::string& s) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') throw FieldError("expected a colour like #rrggbb: " + s);
    V c(1.0f);
    for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
      try {
        c[i] = std::stoi(s.substr(1 + 2 * i, 2), nullptr, 16) / 255.0f;
      } catch (const std::exception&) {
        throw FieldError("expected a colour like #rrggbb: " + s);
      }
    }
    return c;
  }
  static std::string write(const V& v) {
    std::string s;
    for (int i = 0; i < N; ++i) s += (i ? " " : "") + formatFloat(v[i]);
    return s;
  }
  static void parse(const std::string& s, V& v, Runtime&) {
    size_t pos = 0;
    for (int i = 0; i < N; ++i) {
      size_t used = 0;
      try {
        v[i] = std::stof(s.substr(pos), &used);
      } catch (const std::exception&) {
        throw FieldError("expected " + std::to_string(N) + " numbers: " + s);
      }
      pos += used;
    }
  }
  static void remap(V&, const RefRemap&) {}
};
template <>
struct Codec<Vec2> : VecCodec<Vec2, 2> {};
template <>
struct Codec<Vec3> : VecCodec<Vec3, 3> {};
template <>
struct Codec<Vec4> : VecCodec<Vec4, 4> {};

template <class T>
struct Codec<Ref<T>> {
  static std::string check(Object* o) {
    if constexpr (std::is_same_v<T, Object>) return {};
    else
      return hasComponentOfType(*o, typeid(T)) ? std::string() : describeObject(o) + " has no component of the field's type";
  }
  static Ref<T> make(Object* o, const std::string& label) {
    if constexpr (std::is_same_v<T, Object>) return Ref<T>(o, label);
    else return Ref<T>(dynamic_cast<T*>(findComponentOfType(*o, typeid(T))), label);
  }
  static void set(void* slot, Object* o, const std::string& path) { *static_cast<Ref<T>*>(slot) = make(o, path); }
  static void read(const FieldValue& j, Ref<T>& v, LoadCtx& ctx) {
    if (j.isNull()) {
      v.reset();
      return;
    }
    if (!j.isString()) throw FieldError("expected an object path, got " + j.dump());
    ctx.deferRefAt(j.string(), &v, &set, &check);
  }
  static void read(const nlohmann::json& j, Ref<T>& v, LoadCtx& ctx) { read(FieldValue(j), v, ctx); }
  static std::string write(const Ref<T>& v) { return describeRef(v.raw()); }
  static void parse(const std::string& s, Ref<T>& v, Runtime& rt) {
    if (s == "none") {
      v.reset();
      return;
    }
    Object* o = resolveObjectPath(rt, s);
    if (!o) throw FieldError("no object at " + s);
    if (auto e = check(o); !e.empty()) throw FieldError(e);
    v = make(o, s);
  }
  static void remap(Ref<T>& v, const RefRemap& m) {
    if (!v.alive()) return;
    if constexpr (std::is_same_v<T, Object>) v = Ref<T>(m.object(v.raw()), v.label());
    else v = Ref<T>(dynamic_cast<T*>(m.component(v.raw())), v.label());
  }
};

template <class E>
struct Codec<std::vector<E>> {
  static void read(const FieldValue& j, std::vector<E>& v, LoadCtx& ctx) {
    if constexpr (requires { typename E::RefTarget; }) {
      if (j.isString() && j.string().ends_with("/*")) {
        std::string p(j.string());
        p.resize(p.size() - 2);
        ctx.deferChildren(
            p,
            [&v](const std::vector<Object*>& kids) {
              v.clear();
              for (Object* o : kids) v.push_back(Codec<E>::make(o, describeObject(o)));
            },
            Codec<E>::check);
        return;
      }
    }
    if (!j.isArray()) throw FieldError("expected an array, got " + j.dump());
    v.clear();
    v.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      try {
        readFieldValue(j[i], v[i], ctx);
      } catch (const FieldError& e) {
        throw FieldError("element " + std::to_string(i) + ": " + e.what());
      }
    }
  }
  static void read(const nlohmann::json& j, std::vector<E>& v, LoadCtx& ctx) { read(FieldValue(j), v, ctx); }
  static std::string write(const std::vector<E>& v) {
    std::string s = "[";
    for (size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + Codec<E>::write(v[i]);
    return s + "]";
  }
  static void parse(const std::string& s, std::vector<E>&, Runtime&) {
    throw FieldError("arrays cannot be set from the console");
  }
  static void remap(std::vector<E>& v, const RefRemap& m) {
    for (auto& e : v) Codec<E>::remap(e, m);
  }
};

}  // namespace eng
