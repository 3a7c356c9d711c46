/*
 * Answers lookups by name or by C++ type over what registration has filled in; each lookup returns
 * null on a miss.
 */
#include "engine/core/TypeRegistry.h"

#include <cstring>
#include <typeinfo>

namespace eng {

const FieldInfo* TypeInfo::field(std::string_view n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const FieldInfo* TypeInfo::field(std::string_view n, size_t& hint) const {
  const size_t count = fields.size();
  // A hint past the end starts over at 0: with 3 fields, finding the last sets it to 3 and the
  // next search begins at the first. A miss leaves it unchanged.
  size_t i = hint < count ? hint : 0;
  for (size_t k = 0; k < count; ++k) {
    const std::string& name = fields[i].name;
    if (name.size() == n.size() && (n.empty() || (name[0] == n[0] && std::memcmp(name.data(), n.data(), n.size()) == 0))) {
      hint = i + 1;
      return &fields[i];
    }
    if (++i == count) i = 0;
  }
  return nullptr;
}

const OpInfo* TypeInfo::op(std::string_view n) const {
  auto it = ops.find(n);
  return it == ops.end() ? nullptr : &it->second;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::of(const Component& c) const {
  // typeid sees the object's real class, so an unregistered class gives null even when its base is
  // registered.
  auto it = byType_.find(std::type_index(typeid(c)));
  return it == byType_.end() ? nullptr : it->second;
}

std::vector<std::string> TypeRegistry::names() const {
  std::vector<std::string> out;
  for (auto& [n, t] : byName_) out.push_back(n);
  return out;
}

}  // namespace eng
