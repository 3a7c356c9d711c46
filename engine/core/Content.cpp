#include "engine/core/Content.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Runtime.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace eng {

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ContentError(path + ": cannot be read");
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

json parseJson(const std::string& text, const std::string& file) {
  try {
    return json::parse(text);
  } catch (const json::parse_error& e) {
    throw ContentError(file + ": not valid JSON: " + e.what());
  }
}

[[noreturn]] void fail(const std::string& file, const std::string& where, const std::string& what) {
  throw ContentError(file + ": " + (where.empty() ? std::string() : where + ": ") + what);
}

const std::vector<std::string> kNodeKeys = {"name", "tag", "active", "position", "rotation", "scale",
                                            "components", "children", "prefab", "override", "repeat", "template",
                                            "comment"};

Vec3 vec3(const json& j, const std::string& file, const std::string& where, const char* key) {
  if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() || !j[2].is_number())
    fail(file, where, std::string("'") + key + "' must be an array of three numbers, got " + j.dump());
  return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

// Finds a node of an expanded tree by a relative path of names or #N.
json* findNode(json& node, const std::string& path) {
  if (path.empty()) return &node;
  json* cur = &node;
  std::stringstream ss(path);
  std::string seg;
  while (std::getline(ss, seg, '/')) {
    if (seg.empty()) continue;
    json* next = nullptr;
    if (!cur->contains("children")) return nullptr;
    json& kids = (*cur)["children"];
    if (seg[0] == '#') {
      size_t i = 0;
      try {
        i = std::stoul(seg.substr(1));
      } catch (const std::exception&) {
        return nullptr;
      }
      if (i < kids.size()) next = &kids[i];
    } else {
      for (auto& k : kids)
        if (k.value("name", "") == seg) {
          next = &k;
          break;
        }
    }
    if (!next) return nullptr;
    cur = next;
  }
  return cur;
}

class BuildCtx : public LoadCtx {
 public:
  BuildCtx(Runtime& rt, std::vector<std::unique_ptr<Object>>& roots) : LoadCtx(rt), roots(roots) {}
  struct Pending {
    Object* base;
    std::string path;
    std::function<void(Object*)> set;
    std::function<void(const std::vector<Object*>&)> setChildren;
    std::function<std::string(Object*)> check;
    std::string file, where;
  };
  void deferRef(const std::string& path, std::function<void(Object*)> set, std::function<std::string(Object*)> check) override {
    pending.push_back({base, path, std::move(set), nullptr, std::move(check), file, where});
  }
  void deferChildren(const std::string& path, std::function<void(const std::vector<Object*>&)> set,
                     std::function<std::string(Object*)> check) override {
    pending.push_back({base, path, nullptr, std::move(set), std::move(check), file, where});
  }

  Object* resolve(const Pending& p) const {
    std::string path = p.path;
    Object* cur = nullptr;
    std::stringstream ss(path);
    std::string seg;
    bool first = true;
    if (path.rfind("./", 0) == 0 || path == ".") {
      cur = p.base;
      ss.str(path.size() > 2 ? path.substr(2) : "");
      first = false;
      if (!cur) return nullptr;
    }
    while (std::getline(ss, seg, '/')) {
      if (seg.empty()) continue;
      if (first) {
        first = false;
        if (seg[0] == '#') {
          size_t i = std::stoul(seg.substr(1));
          cur = i < roots.size() ? roots[i].get() : nullptr;
        } else {
          for (auto& r : roots)
            if (r->name == seg) {
              cur = r.get();
              break;
            }
          if (!cur)  // objects that survive scene loads can be named too
            for (auto& r : rt.roots())
              if (r->name == seg && r->surviveLoads()) {
                cur = r.get();
                break;
              }
        }
      } else if (seg == "..") {
        cur = cur ? cur->parent() : nullptr;
      } else if (seg[0] == '#') {
        size_t i = std::stoul(seg.substr(1));
        cur = i < cur->childCount() ? &cur->child(i) : nullptr;
      } else {
        cur = cur->findChild(seg);
      }
      if (!cur) return nullptr;
    }
    return cur;
  }

  std::vector<std::unique_ptr<Object>>& roots;
  std::vector<Pending> pending;
  Object* base = nullptr;
  std::string file, where;
};

void buildNode(const json& node, Object* parent, BuildCtx& ctx, std::vector<std::unique_ptr<Object>>* rootsOut) {
  std::string file = node.value("__file", "");
  std::string where = node.value("__where", "");
  auto obj = std::make_unique<Object>(ctx.rt, node.value("name", "Object"));
  Object* o = obj.get();
  if (parent) parent->attachChildForLoad(std::move(obj));
  else rootsOut->push_back(std::move(obj));
  if (node.contains("tag")) o->tag = node["tag"].get<std::string>();
  if (node.contains("active")) o->setActiveForLoad(node["active"].get<bool>());
  if (node.contains("position")) o->setLocalPosition(vec3(node["position"], file, where, "position"));
  if (node.contains("rotation")) o->setLocalEulerAngles(vec3(node["rotation"], file, where, "rotation"));
  if (node.contains("scale")) o->setLocalScale(vec3(node["scale"], file, where, "scale"));
  Object* savedBase = ctx.base;
  if (node.value("__prefabRoot", false)) ctx.base = o;
  if (node.contains("components")) {
    const json& comps = node["components"];
    for (size_t i = 0; i < comps.size(); ++i) {
      const json& cj = comps[i];
      std::string cwhere = where + "/components[" + std::to_string(i) + "]";
      std::string cfile = cj.is_object() ? cj.value("__file", file) : file;
      if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
        fail(cfile, cwhere, "a component needs a \"type\"");
      std::string type = cj["type"].get<std::string>();
      cwhere += "(" + type + ")";
      const TypeInfo* t = ctx.rt.types().find(type);
      if (!t) fail(cfile, cwhere, "unknown component type '" + type + "'");
      if (!t->create) fail(cfile, cwhere, "component type '" + type + "' cannot be created from content");
      auto c = t->create();
      Component& comp = o->addComponent(std::move(c));
      for (auto& [key, val] : cj.items()) {
        if (key == "type" || key == "__file" || key == "comment") continue;
        if (key == "enabled") {
          if (!val.is_boolean()) fail(cfile, cwhere + ".enabled", "expected true or false");
          comp.setEnabled(val.get<bool>());
          continue;
        }
        const FieldInfo* f = t->field(key);
        if (!f) fail(cfile, cwhere, "unknown field '" + key + "' of " + type);
        ctx.file = cfile;
        ctx.where = cwhere + "." + key;
        try {
          f->read(comp, val, ctx);
        } catch (const FieldError& e) {
          fail(cfile, cwhere + "." + key, e.what());
        } catch (const json::exception& e) {
          fail(cfile, cwhere + "." + key, e.what());
        }
      }
    }
  }
  if (node.contains("children"))
    for (auto& ch : node["children"]) buildNode(ch, o, ctx, nullptr);
  ctx.base = savedBase;
}

}  // namespace

ContentLibrary::ContentLibrary(Runtime& rt, std::string dir) : rt_(rt), dir_(std::move(dir)) {}

std::vector<std::string> ContentLibrary::sceneIndex() const {
  std::vector<std::string> out;
  fs::path p = fs::path(dir_) / "scenes" / "index.json";
  if (dir_.empty() || !fs::exists(p)) return out;
  try {
    json j = parseJson(readFile(p.string()), p.string());
    if (!j.contains("scenes") || !j["scenes"].is_array()) throw ContentError(p.string() + ": needs an array \"scenes\"");
    for (auto& s : j["scenes"]) out.push_back(s.get<std::string>());
  } catch (const std::exception& e) {
    rt_.log().write(e.what());
  }
  return out;
}

std::string ContentLibrary::scenePath(const std::string& name) const {
  return (fs::path(dir_) / "scenes" / (name + ".json")).string();
}

std::shared_ptr<SceneDesc> ContentLibrary::readScene(const std::string& name) const {
  if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos)
    throw ContentError("'" + name + "' is not a scene name");
  std::string file = scenePath(name);
  if (!fs::exists(file)) throw ContentError("no scene named '" + name + "' (" + file + ")");
  return parseScene(name, file, readFile(file));
}

std::shared_ptr<SceneDesc> ContentLibrary::parseScene(const std::string& name, const std::string& file,
                                                      const std::string& text) const {
  json j = parseJson(text, file);
  auto d = std::make_shared<SceneDesc>();
  d->name = name;
  d->file = file;
  if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array())
    throw ContentError(file + ": a scene is an object with an array \"objects\"");
  for (auto& [k, v] : j.items())
    if (k != "objects" && k != "scene" && k != "comment") throw ContentError(file + ": unknown key '" + k + "'");
  d->objects = json::array();
  std::vector<std::string> stack;
  const json& objs = j["objects"];
  for (size_t i = 0; i < objs.size(); ++i) {
    json e = expandNode(objs[i], file, "objects[" + std::to_string(i) + "]", stack);
    if (e.is_array())
      for (auto& x : e) d->objects.push_back(std::move(x));
    else
      d->objects.push_back(std::move(e));
  }
  return d;
}

void ContentLibrary::loadStage(AsyncLoad& a) const {
  switch (a.stage_) {
    case 0: {
      if (a.scene_.empty() || a.scene_.find('/') != std::string::npos) throw ContentError("'" + a.scene_ + "' is not a scene name");
      auto d = std::make_shared<SceneDesc>();
      d->name = a.scene_;
      d->file = scenePath(a.scene_);
      if (!fs::exists(d->file)) throw ContentError("no scene named '" + a.scene_ + "'");
      d->text = readFile(d->file);
      a.desc_ = d;
      a.progress_ = 0.3f;
      break;
    }
    case 1:
      // Parsing and expanding are one step in code; the stage count keeps
      // the progress honest about the work left.
      a.desc_ = parseScene(a.scene_, a.desc_->file, a.desc_->text);
      a.progress_ = 0.6f;
      break;
    case 2: {
      // The objects are built (detached, nothing runs yet) before the scene
      // may replace the current one.
      a.built_ = build(*a.desc_);
      a.progress_ = 0.9f;
      break;
    }
    default: break;
  }
  ++a.stage_;
}

json ContentLibrary::loadPrefab(const std::string& name, const std::string& file, const std::string& where,
                                std::vector<std::string>& stack) const {
  if (name.empty() || name.find("..") != std::string::npos) fail(file, where, "'" + name + "' is not a prefab name");
  if (std::find(stack.begin(), stack.end(), name) != stack.end()) fail(file, where, "prefab '" + name + "' contains itself");
  std::string pfile = (fs::path(dir_) / "prefabs" / (name + ".json")).string();
  if (!fs::exists(pfile)) fail(file, where, "unknown prefab '" + name + "'");
  json pj = parseJson(readFile(pfile), pfile);
  stack.push_back(name);
  json e = expandNode(pj, pfile, "", stack);
  stack.pop_back();
  if (e.is_array()) fail(pfile, "", "a prefab is one object, not a repeat block");
  return e;
}

json ContentLibrary::expandNode(const json& node, const std::string& file, const std::string& where,
                                std::vector<std::string>& stack) const {
  if (!node.is_object()) fail(file, where, "an object node must be a JSON object, got " + node.dump());
  for (auto& [k, v] : node.items())
    if (std::find(kNodeKeys.begin(), kNodeKeys.end(), k) == kNodeKeys.end()) fail(file, where, "unknown key '" + k + "'");

  if (node.contains("repeat")) {
    const json& r = node["repeat"];
    if (!node.contains("template")) fail(file, where, "a repeat block needs a \"template\"");
    if (!r.is_object() || !r.contains("count") || !r["count"].is_number_integer())
      fail(file, where, "\"repeat\" needs an integer \"count\"");
    int count = r["count"].get<int>();
    int columns = r.value("columns", count > 0 ? count : 1);
    if (count < 0 || columns <= 0) fail(file, where, "\"repeat\" needs count >= 0 and columns > 0");
    Vec3 step = r.contains("step") ? vec3(r["step"], file, where, "step") : Vec3(0);
    Vec3 rowStep = r.contains("rowStep") ? vec3(r["rowStep"], file, where, "rowStep") : Vec3(0);
    json tmpl = expandNode(node["template"], file, where + "/template", stack);
    if (tmpl.is_array()) fail(file, where, "a repeat template cannot itself repeat");
    Vec3 base = tmpl.contains("position") ? vec3(tmpl["position"], file, where, "position") : Vec3(0);
    json out = json::array();
    std::string pattern = tmpl.value("name", "Object");
    for (int i = 0; i < count; ++i) {
      json e = tmpl;
      std::string n = pattern;
      for (size_t p; (p = n.find("{i}")) != std::string::npos;) n.replace(p, 3, std::to_string(i));
      e["name"] = n;
      Vec3 pos = base + step * float(i % columns) + rowStep * float(i / columns);
      e["position"] = {pos.x, pos.y, pos.z};
      e["__where"] = where + "[" + std::to_string(i) + "]";
      out.push_back(std::move(e));
    }
    return out;
  }

  json e;
  if (node.contains("prefab")) {
    if (!node["prefab"].is_string()) fail(file, where, "\"prefab\" must be a name");
    e = loadPrefab(node["prefab"].get<std::string>(), file, where, stack);
    e["__prefabRoot"] = true;
  } else {
    e = json::object();
    e["__file"] = file;
  }
  std::string label = where + "(" + node.value("name", e.value("name", "Object")) + ")";
  e["__where"] = label;
  for (const char* k : {"name", "tag"}) {
    if (node.contains(k)) {
      if (!node[k].is_string()) fail(file, label, std::string("'") + k + "' must be a string");
      e[k] = node[k];
    }
  }
  if (node.contains("active")) {
    if (!node["active"].is_boolean()) fail(file, label, "'active' must be true or false");
    e["active"] = node["active"];
  }
  for (const char* k : {"position", "rotation", "scale"})
    if (node.contains(k)) {
      vec3(node[k], file, label, k);
      e[k] = node[k];
    }
  if (node.contains("components")) {
    if (!node["components"].is_array()) fail(file, label, "'components' must be an array");
    if (!e.contains("components")) e["components"] = json::array();
    for (auto c : node["components"]) {
      if (c.is_object()) c["__file"] = file;
      e["components"].push_back(std::move(c));
    }
  }
  if (node.contains("children")) {
    if (!node["children"].is_array()) fail(file, label, "'children' must be an array");
    if (!e.contains("children")) e["children"] = json::array();
    const json& kids = node["children"];
    for (size_t i = 0; i < kids.size(); ++i) {
      json k = expandNode(kids[i], file, label + "/children[" + std::to_string(i) + "]", stack);
      if (k.is_array())
        for (auto& x : k) e["children"].push_back(std::move(x));
      else
        e["children"].push_back(std::move(k));
    }
  }
  if (node.contains("override")) {
    if (!node["override"].is_object()) fail(file, label, "'override' must map child paths to changes");
    for (auto& [path, change] : node["override"].items()) {
      std::string owhere = label + "/override[" + path + "]";
      json* target = findNode(e, path);
      if (!target) fail(file, owhere, "no child '" + path + "' in the prefab");
      if (!change.is_object()) fail(file, owhere, "an override is an object");
      for (auto& [k, v] : change.items()) {
        if (k == "name" || k == "tag" || k == "active" || k == "position" || k == "rotation" || k == "scale") {
          (*target)[k] = v;
        } else if (k == "components") {
          if (!v.is_object()) fail(file, owhere, "'components' of an override maps a type to its field values");
          for (auto& [type, fields] : v.items()) {
            json* comp = nullptr;
            if (target->contains("components"))
              for (auto& c : (*target)["components"])
                if (c.is_object() && c.value("type", "") == type) {
                  comp = &c;
                  break;
                }
            if (!comp) fail(file, owhere, "the prefab has no component '" + type + "' there");
            if (!fields.is_object()) fail(file, owhere, "field values of '" + type + "' must be an object");
            for (auto& [fk, fv] : fields.items()) (*comp)[fk] = fv;
            (*comp)["__file"] = file;
          }
        } else {
          fail(file, owhere, "unknown override key '" + k + "'");
        }
      }
    }
  }
  return e;
}

std::vector<std::unique_ptr<Object>> ContentLibrary::build(const SceneDesc& desc) const {
  std::vector<std::unique_ptr<Object>> roots;
  BuildCtx ctx(rt_, roots);
  for (auto& node : desc.objects) buildNode(node, nullptr, ctx, &roots);
  for (auto& p : ctx.pending) {
    Object* o = nullptr;
    try {
      o = ctx.resolve(p);
    } catch (const std::exception&) {
      o = nullptr;
    }
    if (!o) fail(p.file, p.where, "no object at '" + p.path + "'");
    if (p.setChildren) {
      std::vector<Object*> kids;
      for (size_t i = 0; i < o->childCount(); ++i) {
        Object* k = &o->child(i);
        if (std::string err = p.check(k); !err.empty()) fail(p.file, p.where, err);
        kids.push_back(k);
      }
      p.setChildren(kids);
    } else {
      if (std::string err = p.check(o); !err.empty()) fail(p.file, p.where, err);
      p.set(o);
    }
  }
  return roots;
}

json ContentLibrary::readAsset(const std::string& name) const {
  if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos)
    throw ContentError("'" + name + "' is not an asset name");
  std::string file = (fs::path(dir_) / "assets" / (name + ".json")).string();
  if (!fs::exists(file)) throw ContentError("no asset named '" + name + "' (" + file + ")");
  return parseJson(readFile(file), file);
}

bool ContentLibrary::hasAsset(const std::string& name) const {
  return fs::exists(fs::path(dir_) / "assets" / (name + ".json"));
}

std::string ContentLibrary::checkAll() const {
  try {
    std::vector<std::string> files;
    for (const char* sub : {"scenes", "prefabs", "assets"}) {
      fs::path d = fs::path(dir_) / sub;
      if (!fs::exists(d)) continue;
      for (auto& f : fs::directory_iterator(d))
        if (f.path().extension() == ".json") files.push_back(f.path().string());
    }
    std::sort(files.begin(), files.end());
    for (auto& f : files) {
      fs::path p(f);
      std::string kind = p.parent_path().filename().string();
      std::string name = p.stem().string();
      if (kind == "scenes") {
        if (name == "index") {
          parseJson(readFile(f), f);
          continue;
        }
        auto d = readScene(name);
        build(*d);
      } else if (kind == "prefabs") {
        SceneDesc d;
        d.name = name;
        d.file = f;
        std::vector<std::string> stack;
        json e = loadPrefab(name, f, "", stack);
        e["__prefabRoot"] = true;
        d.objects = json::array({e});
        build(d);
      } else {
        parseJson(readFile(f), f);
      }
    }
    for (auto& s : sceneIndex())
      if (!fs::exists(scenePath(s))) return "scenes/index.json names a scene that does not exist: " + s;
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

}  // namespace eng
