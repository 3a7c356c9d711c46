// KeyShortcut: keyboard and gamepad keys that work an on-screen control, so
// every screen can be played without a pointer. While its object is shown,
// a press of one of `keys` does what a tap at the middle of the control
// would do, and only when such a tap would reach it (a panel opened over the
// control, or its own shade, takes the key away from it): a Button on the
// object is clicked; a Scrollbar (the gear lever) moves to its other end.
#pragma once
#include <string>
#include <vector>

#include "engine/core/Codec.h"
#include "engine/core/Component.h"
#include "engine/core/Input.h"

namespace furrow {
// The key names of content files and the console's `key` command.
const char* keyName(eng::Key k);
// False for a name that is not a key.
bool keyFromName(const std::string& name, eng::Key& out);
}  // namespace furrow

namespace eng {
template <>
struct Codec<Key> {
  static void read(const nlohmann::json& j, Key& v, LoadCtx&) {
    if (!j.is_string() || !furrow::keyFromName(j.get<std::string>(), v))
      throw FieldError("expected a key name (back, enter, e, q, g, c, p, ...), got " + j.dump());
  }
  static std::string write(const Key& v) { return furrow::keyName(v); }
  static void parse(const std::string& s, Key& v, Runtime&) {
    if (!furrow::keyFromName(s, v)) throw FieldError("not a key name: " + s);
  }
  static void remap(Key&, const RefRemap&) {}
};
}  // namespace eng

class KeyShortcut : public eng::Component {
 public:
  std::vector<eng::Key> keys;  // any of them works the control

  void update() override;
  // Works the control now if a tap at its middle would reach it (the
  // console's way to press the key for this control alone).
  void Trigger() { work(); }
  // The same; true when the control was worked.
  bool work();
};
