// furrow_content: what the content scripts ask of the loader itself, so a
// script that rewrites content files agrees with the loader by construction.
//
//   furrow_content CONTENT_DIR defaults   stdin: a JSON array of components
//                                         ({"type": CLASS, FIELD: VALUE, ...});
//                                         stdout: for each, the fields whose
//                                         value is the one a new component has
//   furrow_content CONTENT_DIR dump       every scene of the folder built (not
//                                         started), one line per object and per
//                                         field: path by child index, name, tag,
//                                         active, pose, each component's fields
//   furrow_content CONTENT_DIR dump-built the same with every deferred prefab
//                                         instance built too (as the game
//                                         builds a level or an environment)
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/Game.h"
#include "engine/core/Content.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/ui/UiTypes.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Notes that a field named an object: a reference is never a default.
class NoteRefs : public eng::LoadCtx {
 public:
  using eng::LoadCtx::LoadCtx;
  void deferRef(const std::string&, std::function<void(eng::Object*)>, std::function<std::string(eng::Object*)>) override {
    named = true;
  }
  void deferChildren(const std::string&, std::function<void(const std::vector<eng::Object*>&)>,
                     std::function<std::string(eng::Object*)>) override {
    named = true;
  }
  bool named = false;
};

int defaults(eng::Runtime& rt) {
  std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  json in = json::parse(text);
  json out = json::array();
  for (auto& c : in) {
    json names = json::array();
    const eng::TypeInfo* t = c.contains("type") ? rt.types().find(c["type"].get<std::string>()) : nullptr;
    if (t && t->create) {
      auto fresh = t->create();
      for (auto& [key, val] : c.items()) {
        if (key == "enabled") {
          if (val.is_boolean() && val.get<bool>()) names.push_back(key);
          continue;
        }
        const eng::FieldInfo* fi = t->field(key);
        if (!fi) continue;
        auto probe = t->create();
        NoteRefs ctx(rt);
        try {
          fi->read(*probe, eng::FieldValue(val), ctx);
        } catch (const std::exception&) {
          continue;  // not a value of the field: the loader reports it, not this
        }
        if (!ctx.named && fi->write(*probe) == fi->write(*fresh)) names.push_back(key);
      }
    }
    out.push_back(std::move(names));
  }
  std::cout << out.dump() << "\n";
  return 0;
}

std::string vec(const eng::Vec3& v) {
  return eng::formatFloat(v.x) + " " + eng::formatFloat(v.y) + " " + eng::formatFloat(v.z);
}

void dumpObject(eng::Runtime& rt, const eng::Object& o, const std::string& at, std::ostream& out) {
  eng::Quat q = o.localRotation();
  out << at << " name=" << o.name << " tag=" << o.tag() << " active=" << o.activeSelf() << " pos=" << vec(o.localPosition())
      << " rot=" << eng::formatFloat(q.w) << " " << eng::formatFloat(q.x) << " " << eng::formatFloat(q.y) << " "
      << eng::formatFloat(q.z) << " scale=" << vec(o.localScale()) << "\n";
  for (size_t i = 0; i < o.components().size(); ++i) {
    const eng::Component& c = *o.components()[i];
    const eng::TypeInfo* t = rt.types().of(c);
    out << at << " [" << i << "] " << (t ? t->name : c.typeName()) << " enabled=" << c.enabled() << "\n";
    if (t)
      for (auto& f : t->fields) out << at << " [" << i << "] ." << f.name << "=" << f.write(c) << "\n";
  }
  for (size_t i = 0; i < o.childCount(); ++i) dumpObject(rt, o.child(i), at + "/#" + std::to_string(i), out);
}

// Builds every deferred prefab instance under o (and those its prefab holds).
void buildAllDeferred(eng::Runtime& rt, eng::Object& o) {
  rt.content().buildDeferred(o);
  for (size_t i = 0; i < o.childCount(); ++i) buildAllDeferred(rt, o.child(i));
}

int dump(eng::Runtime& rt, const std::string& dir, bool buildDeferred) {
  std::vector<std::string> names;
  for (auto& f : fs::directory_iterator(fs::path(dir) / "scenes"))
    if (f.path().extension() == ".json" && f.path().stem() != "index") names.push_back(f.path().stem().string());
  std::sort(names.begin(), names.end());
  for (auto& n : names) {
    auto desc = rt.content().readScene(n);
    auto roots = rt.content().build(*desc);
    std::cout << "scene " << n << "\n";
    if (!buildDeferred) {
      for (size_t i = 0; i < roots.size(); ++i) dumpObject(rt, *roots[i], "#" + std::to_string(i), std::cout);
      continue;
    }
    // Deferred instances refer to the scene's objects: the scene becomes the
    // runtime's (attached without running anything; every deferred instance
    // of the game's content is inactive, so building it runs nothing either).
    std::vector<eng::Object*> live;
    for (auto& r : roots) {
      live.push_back(r.get());
      rt.attachRoot(std::move(r));
    }
    for (eng::Object* r : live) buildAllDeferred(rt, *r);
    for (size_t i = 0; i < live.size(); ++i) dumpObject(rt, *live[i], "#" + std::to_string(i), std::cout);
    for (eng::Object* r : live) rt.destroy(*r);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: furrow_content CONTENT_DIR defaults|dump|dump-built\n");
    return 2;
  }
  std::string dir = argv[1], mode = argv[2];
  fs::path data = fs::temp_directory_path() / ("furrow_content." + std::to_string(::getpid()));
  int rc = 2;
  try {
    eng::RuntimeConfig cfg;
    cfg.contentDir = dir;
    cfg.dataDir = data.string();
    fs::create_directories(data);
    {
      eng::Runtime rt(cfg, std::make_unique<eng::HeadlessPlatform>());
      eng::registerUiTypes(rt.types());
      app::registerAllTypes(rt.types());
      if (mode == "defaults") rc = defaults(rt);
      else if (mode == "dump" || mode == "dump-built") rc = dump(rt, dir, mode == "dump-built");
      else std::fprintf(stderr, "furrow_content: unknown mode %s\n", mode.c_str());
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "furrow_content: %s\n", e.what());
    rc = 1;
  }
  std::error_code ec;
  fs::remove_all(data, ec);
  return rc;
}
