// ClipName: the name of one of the built-in clips (ClipSynth::names()), or
// empty for none. It is a std::string in every use; its field codec rejects
// a name that is not a clip, so a content file or a console `set` with a
// misspelt clip fails with a clear message instead of playing nothing.
#pragma once
#include <string>

#include "engine/audio/ClipSynth.h"
#include "engine/core/Codec.h"

namespace eng {

struct ClipName : std::string {
  using std::string::string;
  ClipName() = default;
  ClipName(std::string s) : std::string(std::move(s)) {}  // NOLINT: implicit on purpose
  static bool known(const std::string& n) {
    if (n.empty()) return true;
    for (auto& k : ClipSynth::names())
      if (k == n) return true;
    return false;
  }
  static std::string check(const std::string& n) {
    if (known(n)) return n;
    std::string list;
    for (auto& k : ClipSynth::names()) list += (list.empty() ? "" : ", ") + k;
    throw FieldError("no clip named '" + n + "' (clips: " + list + ")");
  }
};

template <>
struct Codec<ClipName> {
  static void read(const nlohmann::json& j, ClipName& v, LoadCtx&) {
    if (!j.is_string()) throw FieldError("expected a clip name, got " + j.dump());
    v = ClipName::check(j.get<std::string>());
  }
  static std::string write(const ClipName& v) { return v; }
  static void parse(const std::string& s, ClipName& v, Runtime&) { v = ClipName::check(s); }
  static void remap(ClipName&, const RefRemap&) {}
};

}  // namespace eng
