// The type registry: every component class declares, in one place, its
// fields (for content files, cloning and the console) and its operations
// with no argument, an int or a string (for button bindings, animation
// events, delayed calls by name and the console).
//
//   types.add<Parking>("Parking")
//       .field("parkingBar", &Parking::parkingBar)
//       .field("parkTime", &Parking::parkTime)
//       .op("SomeOp", &Parking::SomeOp);
//
// Field codecs live in Codec<T> (engine/core/Codec.h); other layers add
// specialisations for their own value types.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Codec.h"
#include "engine/core/Component.h"

namespace eng {

class Runtime;

struct FieldInfo {
  std::string name;
  std::function<void(Component&, const FieldValue&, LoadCtx&)> read;
  std::function<std::string(const Component&)> write;
  std::function<void(Component&, const std::string&, Runtime&)> parse;
  std::function<void(const Component&, Component&, const RefRemap&)> copy;
};

enum class ArgKind { None, Int, String };

struct OpInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Component&, int, const std::string&)> call;
};

class TypeInfo {
 public:
  std::string name;
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::map<std::string, OpInfo, std::less<>> ops;
  const FieldInfo* field(std::string_view n) const;
  // The same, looking from field `hint` on (then from the first); `hint`
  // becomes the index after the field found, so fields named in their
  // declared order are each found at the first look.
  const FieldInfo* field(std::string_view n, size_t& hint) const;
  const OpInfo* op(std::string_view n) const;
};

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& t) : t_(t) {}
  template <class C, class V>
  TypeBuilder& field(const std::string& name, V C::*member) {
    FieldInfo f;
    f.name = name;
    f.read = [member](Component& c, const FieldValue& j, LoadCtx& ctx) {
      readFieldValue(j, static_cast<T&>(c).*member, ctx);
    };
    f.write = [member](const Component& c) { return Codec<V>::write(static_cast<const T&>(c).*member); };
    f.parse = [member](Component& c, const std::string& s, Runtime& rt) {
      Codec<V>::parse(s, static_cast<T&>(c).*member, rt);
    };
    f.copy = [member](const Component& a, Component& b, const RefRemap& m) {
      auto& dst = static_cast<T&>(b).*member;
      dst = static_cast<const T&>(a).*member;
      Codec<V>::remap(dst, m);
    };
    t_.fields.push_back(std::move(f));
    return *this;
  }
  template <class C>
  TypeBuilder& op(const std::string& name, void (C::*fn)()) {
    t_.ops[name] = OpInfo{name, ArgKind::None, [fn](Component& c, int, const std::string&) { (static_cast<T&>(c).*fn)(); }};
    return *this;
  }
  template <class C>
  TypeBuilder& op(const std::string& name, void (C::*fn)(int)) {
    t_.ops[name] =
        OpInfo{name, ArgKind::Int, [fn](Component& c, int a, const std::string&) { (static_cast<T&>(c).*fn)(a); }};
    return *this;
  }
  template <class C>
  TypeBuilder& op(const std::string& name, void (C::*fn)(std::string)) {
    t_.ops[name] =
        OpInfo{name, ArgKind::String, [fn](Component& c, int, const std::string& s) { (static_cast<T&>(c).*fn)(s); }};
    return *this;
  }
  // Inherit the fields and operations registered for a base class.
  TypeBuilder& inherit(const TypeInfo& base) {
    for (auto& f : base.fields) t_.fields.push_back(f);
    for (auto& [n, o] : base.ops) t_.ops[n] = o;
    return *this;
  }
  TypeInfo& info() { return t_; }

 private:
  TypeInfo& t_;
};

class TypeRegistry {
 public:
  template <class T>
  TypeBuilder<T> add(const std::string& name) {
    auto t = std::make_unique<TypeInfo>();
    t->name = name;
    t->type = typeid(T);
    if constexpr (std::is_default_constructible_v<T>) {
      t->create = [] {
        auto c = std::make_unique<T>();
        c->setFlags(ComponentFlags::of<T>());
        return std::unique_ptr<Component>(std::move(c));
      };
    }
    TypeInfo& ref = *t;
    byType_[typeid(T)] = &ref;
    byName_[name] = std::move(t);
    return TypeBuilder<T>(ref);
  }
  const TypeInfo* find(std::string_view name) const;
  const TypeInfo* of(const Component& c) const;
  std::vector<std::string> names() const;

  // Static fields of game classes ("General.CurrentLevel"), for the console.
  struct StaticInfo {
    std::function<std::string()> get;
    std::function<void(const std::string&, Runtime&)> set;
  };
  template <class V>
  void addStatic(const std::string& name, V* ptr) {
    statics_[name] = StaticInfo{[ptr] { return Codec<V>::write(*ptr); },
                                [ptr](const std::string& s, Runtime& rt) { Codec<V>::parse(s, *ptr, rt); }};
  }
  const StaticInfo* findStatic(std::string_view name) const {
    auto it = statics_.find(name);
    return it == statics_.end() ? nullptr : &it->second;
  }
  std::vector<std::string> staticNames() const {
    std::vector<std::string> out;
    for (auto& [n, s] : statics_) out.push_back(n);
    return out;
  }

 private:
  std::map<std::string, StaticInfo, std::less<>> statics_;
  std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName_;
  std::unordered_map<std::type_index, TypeInfo*> byType_;
};

}  // namespace eng
