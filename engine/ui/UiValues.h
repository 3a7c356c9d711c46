// Value types of the UI fields and their content codecs: a fraction held
// within 0..1 whenever it is set (fill amounts, scrollbar values) and the
// named enums (icons, fill methods, text alignment) that content files spell
// by name, e.g. "icon": "Lock".
#pragma once
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Codec.h"
#include "engine/ui/UiDrawList.h"

namespace eng {

// A float kept within 0..1: every assignment clamps (NaN becomes 0).
class Fraction {
 public:
  Fraction() = default;
  Fraction(float v) : v_(clamp(v)) {}  // NOLINT: implicit on purpose
  Fraction& operator=(float v) {
    v_ = clamp(v);
    return *this;
  }
  Fraction& operator+=(float d) { return *this = v_ + d; }
  Fraction& operator-=(float d) { return *this = v_ - d; }
  operator float() const { return v_; }  // NOLINT
  float get() const { return v_; }
  static float clamp(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

 private:
  float v_ = 0;
};

template <>
struct Codec<Fraction> {
  static void read(const FieldValue& j, Fraction& v, LoadCtx& ctx) {
    float f = 0;
    Codec<float>::read(j, f, ctx);
    v = f;
  }
  static void read(const nlohmann::json& j, Fraction& v, LoadCtx& ctx) { read(FieldValue(j), v, ctx); }
  static std::string write(const Fraction& v) { return formatFloat(v.get()); }
  static void parse(const std::string& s, Fraction& v, Runtime& rt) {
    float f = 0;
    Codec<float>::parse(s, f, rt);
    v = f;
  }
  static void remap(Fraction&, const RefRemap&) {}
};

// Names of an enum's values, in value order. Specialised below.
template <class E>
struct EnumNames;

template <>
struct EnumNames<Icon> {
  static const std::vector<std::string_view>& list();
  static constexpr const char* what = "icon";
};
template <>
struct EnumNames<FillMethod> {
  static const std::vector<std::string_view>& list();
  static constexpr const char* what = "fill method";
};
template <>
struct EnumNames<DrawText::Align> {
  static const std::vector<std::string_view>& list();
  static constexpr const char* what = "alignment";
};

// Name lookup, case-insensitive; -1 when unknown.
int enumIndexOf(const std::vector<std::string_view>& names, std::string_view s);
std::string enumChoices(const std::vector<std::string_view>& names);

template <class E>
struct EnumCodec {
  static E fromString(const std::string& s) {
    const auto& names = EnumNames<E>::list();
    int i = enumIndexOf(names, s);
    if (i < 0)
      throw FieldError(std::string("unknown ") + EnumNames<E>::what + " '" + s + "' (one of: " + enumChoices(names) + ")");
    return static_cast<E>(i);
  }
  static void read(const FieldValue& j, E& v, LoadCtx&) {
    if (!j.isString()) throw FieldError(std::string("expected the name of a ") + EnumNames<E>::what + ", got " + j.dump());
    v = fromString(std::string(j.string()));
  }
  static void read(const nlohmann::json& j, E& v, LoadCtx& ctx) { read(FieldValue(j), v, ctx); }
  static std::string write(const E& v) {
    const auto& names = EnumNames<E>::list();
    size_t i = static_cast<size_t>(v);
    return i < names.size() ? std::string(names[i]) : std::to_string(i);
  }
  static void parse(const std::string& s, E& v, Runtime&) { v = fromString(s); }
  static void remap(E&, const RefRemap&) {}
};

template <>
struct Codec<Icon> : EnumCodec<Icon> {};
template <>
struct Codec<FillMethod> : EnumCodec<FillMethod> {};
template <>
struct Codec<DrawText::Align> : EnumCodec<DrawText::Align> {};

}  // namespace eng
