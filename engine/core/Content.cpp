#include "engine/core/Content.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <cmath>
#include <sstream>

#include "engine/core/Runtime.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace eng {

namespace {

// True when nothing is at `path` (a path that cannot be looked at for another
// reason is left to readContentFile, which says why).
bool missing(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) return false;
  return errno == ENOENT || errno == ENOTDIR;
}

// A string member of a node, or dflt when absent or not a string (no copy).
const std::string& strField(const json& node, const char* key, const std::string& dflt) {
  auto it = node.find(key);
  return it != node.end() && it->is_string() ? it->get_ref<const std::string&>() : dflt;
}
const std::string kNone;
const std::string kObject = "Object";

json parseJson(const std::string& text, const std::string& file) {
  checkJsonNesting(text, file);
  try {
    return json::parse(text);
  } catch (const json::exception& e) {  // a syntax error, or a number too large for a double
    throw ContentError(file + ": not valid JSON: " + e.what());
  }
}

std::string readFile(const std::string& path) { return readContentFile(path); }

[[noreturn]] void fail(const std::string& file, const std::string& where, const std::string& what) {
  throw ContentError(file + ": " + (where.empty() ? std::string() : where + ": ") + what);
}

const std::vector<std::string> kNodeKeys = {"name",   "tag",        "active",   "position", "rotation",
                                            "scale",  "components", "children", "prefab",   "override",
                                            "repeat", "template",   "comment",  "deferred", "generated"};

// Bits of the instance keys a deferred prefab instance set itself (the
// prefab root's own values fill in the others when it is built).
enum : uint8_t { kSetTag = 1, kSetActive = 2, kSetPosition = 4, kSetRotation = 8, kSetScale = 16 };
const std::pair<const char*, uint8_t> kDeferredKeys[] = {
    {"tag", kSetTag}, {"active", kSetActive}, {"position", kSetPosition}, {"rotation", kSetRotation}, {"scale", kSetScale}};

Vec3 vec3(const json& j, const std::string& file, const std::string& where, const char* key) {
  if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() || !j[2].is_number())
    fail(file, where, std::string("'") + key + "' must be an array of three numbers, got " + j.dump());
  Vec3 v{j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
  if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
    fail(file, where, std::string("'") + key + "' holds a number too large for a float, got " + j.dump());
  return v;
}

// An integer member of a repeat block, within [lo, hi].
long long boundedInt(const json& j, const char* key, long long lo, long long hi, const std::string& file,
                     const std::string& where) {
  bool ok = j.is_number_integer();
  long long v = 0;
  if (ok && j.is_number_unsigned()) {
    ok = j.get<unsigned long long>() <= static_cast<unsigned long long>(hi);
    v = ok ? static_cast<long long>(j.get<unsigned long long>()) : 0;
    ok = ok && v >= lo;
  } else if (ok) {
    v = j.get<long long>();
    ok = v >= lo && v <= hi;
  }
  if (!ok)
    fail(file, where,
         std::string("\"") + key + "\" must be an integer from " + std::to_string(lo) + " to " + std::to_string(hi) +
             ", got " + j.dump());
  return v;
}

std::string objectsLimitText() { return "expands to more than " + std::to_string(ContentLimits::sceneObjects) + " objects"; }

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
  BuildCtx(Runtime& rt, const std::vector<std::unique_ptr<Object>>& roots) : LoadCtx(rt), roots(roots) {}
  struct Pending {
    Object* base;
    std::string path;
    std::function<void(Object*)> set;
    std::function<void(const std::vector<Object*>&)> setChildren;
    std::function<std::string(Object*)> check;
    std::string file, where;
  };
  void deferRef(const std::string& path, std::function<void(Object*)> set,
                std::function<std::string(Object*)> check) override {
    pending.push_back({base, path, std::move(set), nullptr, std::move(check), *file, where()});
  }
  void deferChildren(const std::string& path, std::function<void(const std::vector<Object*>&)> set,
                     std::function<std::string(Object*)> check) override {
    pending.push_back({base, path, nullptr, std::move(set), std::move(check), *file, where()});
  }
  // The location of the field being read, composed only when a reference
  // needs it (most fields never do).
  std::string where() const {
    return *nodeWhere + "/components[" + std::to_string(compIndex) + "](" + *compType + ")." + *key;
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

  const std::vector<std::unique_ptr<Object>>& roots;
  std::vector<Pending> pending;
  Object* base = nullptr;
  const std::string* file = &kNone;
  const std::string* nodeWhere = &kNone;
  size_t compIndex = 0;
  const std::string* compType = &kNone;
  const std::string* key = &kNone;
};

// Nodes carry "__file" only where their file differs from their parent's.
// With `into`, the node's contents go onto that existing object (a deferred
// prefab instance being built) instead of a new one.
void buildNode(const json& node, const std::string& parentFile, Object* parent, BuildCtx& ctx,
               std::vector<std::unique_ptr<Object>>* rootsOut, Object* into = nullptr) {
  const std::string& file = strField(node, "__file", parentFile);
  const std::string& where = strField(node, "__where", kNone);
  Object* o = into;
  if (!o) {
    auto obj = std::make_unique<Object>(ctx.rt, strField(node, "name", kObject));
    o = obj.get();
    if (parent) parent->attachChildForLoad(std::move(obj));
    else rootsOut->push_back(std::move(obj));
  }
  const auto end = node.end();
  if (auto it = node.find("tag"); it != end) o->tag = it->get<std::string>();
  if (auto it = node.find("active"); it != end) o->setActiveForLoad(it->get<bool>());
  if (auto it = node.find("position"); it != end) o->setLocalPosition(vec3(*it, file, where, "position"));
  if (auto it = node.find("rotation"); it != end) o->setLocalEulerAngles(vec3(*it, file, where, "rotation"));
  if (auto it = node.find("scale"); it != end) o->setLocalScale(vec3(*it, file, where, "scale"));
  if (auto it = node.find("__deferred"); it != end) {
    o->setDeferredForLoad(it->get<std::string>(), node.value("__deferredKeys", uint8_t{0}));
    return;
  }
  Object* savedBase = ctx.base;
  if (auto it = node.find("__prefabRoot"); it != end && it->is_boolean() && it->get<bool>()) ctx.base = o;
  if (auto it = node.find("components"); it != end) {
    const json& comps = *it;
    for (size_t i = 0; i < comps.size(); ++i) {
      const json& cj = comps[i];
      auto slot = [&] { return where + "/components[" + std::to_string(i) + "]"; };
      if (!cj.is_object()) fail(file, slot(), "a component needs a \"type\"");
      const std::string& cfile = strField(cj, "__file", file);
      auto typeIt = cj.find("type");
      if (typeIt == cj.end() || !typeIt->is_string()) fail(cfile, slot(), "a component needs a \"type\"");
      const std::string& type = typeIt->get_ref<const std::string&>();
      auto cwhere = [&] { return slot() + "(" + type + ")"; };
      const TypeInfo* t = ctx.rt.types().find(type);
      if (!t) fail(cfile, cwhere(), "unknown component type '" + type + "'");
      if (!t->create) fail(cfile, cwhere(), "component type '" + type + "' cannot be created from content");
      Component& comp = o->addComponent(t->create());
      ctx.file = &cfile;
      ctx.nodeWhere = &where;
      ctx.compIndex = i;
      ctx.compType = &type;
      for (auto f = cj.begin(); f != cj.end(); ++f) {
        const std::string& key = f.key();
        if (key == "type" || key == "__file" || key == "comment") continue;
        const json& val = f.value();
        if (key == "enabled") {
          if (!val.is_boolean()) fail(cfile, cwhere() + ".enabled", "expected true or false");
          comp.setEnabled(val.get<bool>());
          continue;
        }
        const FieldInfo* fi = t->field(key);
        if (!fi) fail(cfile, cwhere(), "unknown field '" + key + "' of " + type);
        ctx.key = &key;
        try {
          fi->read(comp, val, ctx);
        } catch (const FieldError& e) {
          fail(cfile, cwhere() + "." + key, e.what());
        } catch (const json::exception& e) {
          fail(cfile, cwhere() + "." + key, e.what());
        }
      }
    }
  }
  if (auto it = node.find("children"); it != end)
    for (auto& ch : *it) buildNode(ch, file, o, ctx, nullptr);
  ctx.base = savedBase;
}

void resolvePending(BuildCtx& ctx) {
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
}

}  // namespace

void checkJsonNesting(const std::string& text, const std::string& file) {
  int depth = 0;
  bool inString = false, escaped = false;
  size_t line = 1, lineStart = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\n') {
      ++line;
      lineStart = i + 1;
    }
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > ContentLimits::jsonDepth)
        throw ContentError(file + ": line " + std::to_string(line) + ", column " + std::to_string(i - lineStart + 1) +
                           ": arrays and objects nested more than " + std::to_string(ContentLimits::jsonDepth) + " deep");
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
}

std::string readContentFile(const std::string& path) {
  // Non-blocking, so a FIFO is refused at once instead of waiting for a writer.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw ContentError(path + ": cannot be read (" + std::strerror(errno) + ")");
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st;
  if (::fstat(fd, &st) != 0) throw ContentError(path + ": cannot be read (" + std::strerror(errno) + ")");
  if (!S_ISREG(st.st_mode)) throw ContentError(path + ": not a regular file");
  if (st.st_size > ContentLimits::fileBytes)
    throw ContentError(path + ": larger than " + std::to_string(ContentLimits::fileBytes >> 20) + " MiB");
  std::string text;
  text.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw ContentError(path + ": cannot be read (" + std::strerror(errno) + ")");
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
    if (static_cast<long long>(text.size()) > ContentLimits::fileBytes)
      throw ContentError(path + ": larger than " + std::to_string(ContentLimits::fileBytes >> 20) + " MiB");
  }
  return text;
}

ContentLibrary::ContentLibrary(Runtime& rt, std::string dir) : rt_(rt), dir_(std::move(dir)) {}

std::vector<std::string> ContentLibrary::readIndex() const {
  std::vector<std::string> out;
  const std::string p = (fs::path(dir_) / "scenes" / "index.json").string();
  json j = parseJson(readFile(p), p);
  if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array())
    throw ContentError(p + ": needs an array \"scenes\"");
  for (auto& s : j["scenes"]) {
    if (!s.is_string()) throw ContentError(p + ": a scene name is a string, got " + s.dump());
    out.push_back(s.get<std::string>());
  }
  return out;
}

std::vector<std::string> ContentLibrary::sceneIndex() const {
  if (dir_.empty() || missing((fs::path(dir_) / "scenes" / "index.json").string())) return {};
  try {
    return readIndex();
  } catch (const std::exception& e) {
    rt_.log().write(e.what());
  }
  return {};
}

std::string ContentLibrary::scenePath(const std::string& name) const {
  return (fs::path(dir_) / "scenes" / (name + ".json")).string();
}

namespace {

// A name that stays inside its folder: not empty, not absolute, no "..", no NUL.
bool safeName(const std::string& name, bool subfolders) {
  return !name.empty() && name[0] != '/' && name.find("..") == std::string::npos && name.find('\0') == std::string::npos &&
         (subfolders || name.find('/') == std::string::npos);
}

}  // namespace

std::shared_ptr<SceneDesc> ContentLibrary::readScene(const std::string& name) const {
  if (!safeName(name, false)) throw ContentError("'" + name + "' is not a scene name");
  std::string file = scenePath(name);
  if (missing(file)) throw ContentError("no scene named '" + name + "' (" + file + ")");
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
    if (k != "objects" && k != "scene" && k != "comment" && k != "generated")
      throw ContentError(file + ": unknown key '" + k + "'");
  if (auto it = j.find("generated"); it != j.end() && !it->is_string())
    throw ContentError(file + ": 'generated' names the script that writes the file");
  d->objects = json::array();
  Expansion ex;
  PrefabCacheScope cacheScope(prefabCache_);
  json& objs = j["objects"];
  d->objects.get_ref<json::array_t&>().reserve(objs.size());
  for (size_t i = 0; i < objs.size(); ++i) {
    json e = expandNode(std::move(objs[i]), file, "objects[" + std::to_string(i) + "]", ex, 1);
    if (e.is_array())
      for (auto& x : e) d->objects.push_back(std::move(x));
    else d->objects.push_back(std::move(e));
  }
  return d;
}

void ContentLibrary::loadStage(AsyncLoad& a) const {
  switch (a.stage_) {
    case 0: {
      if (!safeName(a.scene_, false)) throw ContentError("'" + a.scene_ + "' is not a scene name");
      auto d = std::make_shared<SceneDesc>();
      d->name = a.scene_;
      d->file = scenePath(a.scene_);
      if (missing(d->file)) throw ContentError("no scene named '" + a.scene_ + "'");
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

json ContentLibrary::loadPrefab(const std::string& name, const std::string& file, const std::string& where, Expansion& ex,
                                int depth, bool onlyUse) const {
  if (!safeName(name, true)) fail(file, where, "'" + name + "' is not a prefab name");
  auto& stack = ex.prefabStack;
  if (std::find(stack.begin(), stack.end(), name) != stack.end()) fail(file, where, "prefab '" + name + "' contains itself");
  if (static_cast<int>(stack.size()) >= ContentLimits::prefabDepth)
    fail(file, where, "prefabs nested more than " + std::to_string(ContentLimits::prefabDepth) + " deep");
  // Each prefab file is read and expanded once per scene; every instance is a
  // copy, counted before it is made.
  auto place = [&](const CachedPrefab& c) {
    if (depth + c.height - 1 > ContentLimits::objectDepth)
      fail(file, where, "objects nested more than " + std::to_string(ContentLimits::objectDepth) + " levels deep");
    if (ex.objects + c.objects > ContentLimits::sceneObjects) fail(file, where, objectsLimitText());
    ex.objects += c.objects;
    ex.height = c.height;
    return c.node;
  };
  if (auto it = prefabCache_.find(name); it != prefabCache_.end()) return place(it->second);
  std::string pfile = (fs::path(dir_) / "prefabs" / (name + ".json")).string();
  if (missing(pfile)) fail(file, where, "unknown prefab '" + name + "'");
  json pj = parseJson(readFile(pfile), pfile);
  stack.push_back(name);
  // Expanded at this instance's depth, so nesting is held to the limit while
  // it is expanded; the objects it holds are counted per instance below.
  const long long before = ex.objects;
  json e = expandNode(std::move(pj), pfile, "", ex, depth);
  stack.pop_back();
  if (e.is_array()) fail(pfile, "", "a prefab is one object, not a repeat block");
  if (!e.contains("__file")) e["__file"] = pfile;
  CachedPrefab c{std::move(e), ex.objects - before, ex.height};
  ex.objects = before;
  if (onlyUse) {
    place(CachedPrefab{json(), c.objects, c.height});  // the limits, counted as for any instance
    return std::move(c.node);
  }
  return place(prefabCache_.emplace(name, std::move(c)).first->second);
}

// Expands prefabs, overrides and repeat blocks. The node is taken by value
// and its subtrees are moved, not copied, into the result.
json ContentLibrary::expandNode(json node, const std::string& file, const std::string& where, Expansion& ex,
                                int depth) const {
  if (!node.is_object()) fail(file, where, "an object node must be a JSON object, got " + node.dump());
  if (depth > ContentLimits::objectDepth)
    fail(file, where, "objects nested more than " + std::to_string(ContentLimits::objectDepth) + " levels deep");
  for (auto it = node.begin(); it != node.end(); ++it)
    if (std::find(kNodeKeys.begin(), kNodeKeys.end(), it.key()) == kNodeKeys.end())
      fail(file, where, "unknown key '" + it.key() + "'");

  if (node.contains("repeat")) {
    const json& r = node["repeat"];
    if (!node.contains("template")) fail(file, where, "a repeat block needs a \"template\"");
    if (!r.is_object() || !r.contains("count") || !r["count"].is_number_integer())
      fail(file, where, "\"repeat\" needs an integer \"count\"");
    if (r.contains("columns") && !r["columns"].is_number_integer()) fail(file, where, "\"columns\" must be an integer");
    const int count = static_cast<int>(boundedInt(r["count"], "count", 0, ContentLimits::repeatCount, file, where));
    const int columns = r.contains("columns")
                            ? static_cast<int>(boundedInt(r["columns"], "columns", 1, INT32_MAX, file, where))
                            : (count > 0 ? count : 1);
    Vec3 step = r.contains("step") ? vec3(r["step"], file, where, "step") : Vec3(0);
    Vec3 rowStep = r.contains("rowStep") ? vec3(r["rowStep"], file, where, "rowStep") : Vec3(0);
    const long long before = ex.objects;
    json tmpl = expandNode(std::move(node["template"]), file, where + "/template", ex, depth);
    if (tmpl.is_array()) fail(file, where, "a repeat template cannot itself repeat");
    // The template is counted once already; its copies are counted before they are made.
    const long long each = ex.objects - before;
    if (before + each * count > ContentLimits::sceneObjects) fail(file, where, objectsLimitText());
    ex.objects = before + each * count;
    if (count == 0) ex.height = 0;
    Vec3 base = tmpl.contains("position") ? vec3(tmpl["position"], file, where, "position") : Vec3(0);
    json out = json::array();
    out.get_ref<json::array_t&>().reserve(static_cast<size_t>(count));
    std::string pattern = strField(tmpl, "name", kObject);
    for (int i = 0; i < count; ++i) {
      json e = i + 1 < count ? tmpl : std::move(tmpl);  // NOLINT(bugprone-use-after-move): moved on the last pass only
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

  const bool isPrefab = node.contains("prefab");
  if (auto it = node.find("deferred"); it != node.end()) {
    if (!it->is_boolean()) fail(file, where, "'deferred' must be true or false");
    if (it->get<bool>()) return expandDeferred(std::move(node), file, where);
    node.erase(it);
  }
  json e;
  if (isPrefab) {
    if (!node["prefab"].is_string()) fail(file, where, "\"prefab\" must be a name");
    e = loadPrefab(node["prefab"].get<std::string>(), file, where, ex, depth);
    e["__prefabRoot"] = true;
  } else {
    if (++ex.objects > ContentLimits::sceneObjects) fail(file, where, objectsLimitText());
  }
  int height = isPrefab ? ex.height : 1;
  std::string label = where + "(" + strField(node, "name", isPrefab ? strField(e, "name", kObject) : kObject) + ")";
  for (const char* k : {"name", "tag"})
    if (auto it = node.find(k); it != node.end() && !it->is_string())
      fail(file, label, std::string("'") + k + "' must be a string");
  if (auto it = node.find("active"); it != node.end() && !it->is_boolean())
    fail(file, label, "'active' must be true or false");
  if (auto it = node.find("generated"); it != node.end() && !it->is_string())
    fail(file, label, "'generated' names the script that writes the file");
  for (const char* k : {"position", "rotation", "scale"})
    if (auto it = node.find(k); it != node.end()) vec3(*it, file, label, k);
  if (isPrefab)
    for (const char* k : {"name", "tag", "active", "position", "rotation", "scale"})
      if (auto it = node.find(k); it != node.end()) e[k] = std::move(*it);

  if (auto it = node.find("components"); it != node.end()) {
    if (!it->is_array()) fail(file, label, "'components' must be an array");
    if (isPrefab) {
      // Components added to an instance come from this file, not the prefab's.
      json& dst = e["components"];
      if (!dst.is_array()) dst = json::array();
      for (auto& c : *it) {
        if (c.is_object()) c["__file"] = file;
        dst.push_back(std::move(c));
      }
    }
  }
  if (auto it = node.find("children"); it != node.end()) {
    if (!it->is_array()) fail(file, label, "'children' must be an array");
    json kids = std::move(*it);
    json out = json::array();
    out.get_ref<json::array_t&>().reserve(kids.size());
    auto add = [&](json&& k) {
      if (isPrefab && !k.contains("__file")) k["__file"] = file;  // a child added to an instance
      out.push_back(std::move(k));
    };
    for (size_t i = 0; i < kids.size(); ++i) {
      json k = expandNode(std::move(kids[i]), file, label + "/children[" + std::to_string(i) + "]", ex, depth + 1);
      height = std::max(height, ex.height + 1);
      if (k.is_array())
        for (auto& x : k) add(std::move(x));
      else add(std::move(k));
    }
    if (isPrefab) {
      json& dst = e["children"];
      if (!dst.is_array()) dst = json::array();
      for (auto& x : out) dst.push_back(std::move(x));
    } else {
      node["children"] = std::move(out);
    }
  }
  json overrides;
  if (auto it = node.find("override"); it != node.end()) overrides = std::move(*it);
  if (!isPrefab) {
    e = std::move(node);
    e.erase("override");
    e.erase("comment");
    e.erase("generated");
  }
  e["__where"] = label;
  ex.height = height;
  if (!overrides.is_null()) {
    if (!overrides.is_object()) fail(file, label, "'override' must map child paths to changes");
    for (auto& [path, change] : overrides.items()) {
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

// A deferred prefab instance stays one object (its name, tag, active flag and
// pose) until buildDeferred builds the prefab into it; the prefab file is
// only checked to exist here.
json ContentLibrary::expandDeferred(json node, const std::string& file, const std::string& where) const {
  auto p = node.find("prefab");
  if (p == node.end() || !p->is_string()) fail(file, where, "'deferred' is for a prefab instance (\"prefab\": name)");
  const std::string prefab = p->get<std::string>();
  const std::string label = where + "(" + strField(node, "name", prefab) + ")";
  for (const char* k : {"override", "components", "children"})
    if (node.contains(k)) fail(file, label, std::string("a deferred prefab instance cannot have '") + k + "'");
  auto n = node.find("name");
  if (n == node.end() || !n->is_string()) fail(file, label, "a deferred prefab instance needs a \"name\"");
  if (!safeName(prefab, true)) fail(file, label, "'" + prefab + "' is not a prefab name");
  if (missing((fs::path(dir_) / "prefabs" / (prefab + ".json")).string()))
    fail(file, label, "unknown prefab '" + prefab + "'");
  json e = json::object();
  e["name"] = std::move(*n);
  uint8_t keys = 0;
  for (auto [k, bit] : kDeferredKeys) {
    auto it = node.find(k);
    if (it == node.end()) continue;
    if (std::string(k) == "tag" && !it->is_string()) fail(file, label, "'tag' must be a string");
    if (std::string(k) == "active" && !it->is_boolean()) fail(file, label, "'active' must be true or false");
    if (bit >= kSetPosition) vec3(*it, file, label, k);
    e[k] = std::move(*it);
    keys |= bit;
  }
  e["__deferred"] = prefab;
  e["__deferredKeys"] = keys;
  e["__where"] = label;
  return e;
}

void ContentLibrary::buildDeferred(Object& o) const {
  if (o.deferredPrefab().empty()) return;
  const std::string prefab = o.deferredPrefab();
  const uint8_t keys = o.deferredKeysForLoad();
  const std::string where = o.path();
  json e;
  {
    Expansion ex;
    int depth = 1;
    for (const Object* up = o.parent(); up; up = up->parent()) ++depth;
    PrefabCacheScope cacheScope(prefabCache_);
    e = loadPrefab(prefab, "prefabs/" + prefab + ".json", where, ex, depth, true);  // one instance: no copy
  }
  // What the instance set itself stays; the prefab root fills in the rest.
  for (auto [k, bit] : kDeferredKeys)
    if (keys & bit) e.erase(k);
  bool active = (keys & kSetActive) ? o.activeSelf() : e.value("active", true);
  e.erase("active");
  e.erase("name");
  e["__prefabRoot"] = true;
  // Built while switched off (nothing of it runs yet), then switched to its
  // active flag, which runs the lifecycle like any activation.
  const bool wasSelf = o.activeSelf();
  o.setActiveForLoad(false);
  BuildCtx ctx(rt_, rt_.roots());
  try {
    buildNode(e, strField(e, "__file", kNone), nullptr, ctx, nullptr, &o);
    resolvePending(ctx);
  } catch (...) {
    o.discardContentsForLoad();
    o.setActiveForLoad(wasSelf);
    throw;
  }
  o.clearDeferredForLoad();
  o.setActive(active);
}

std::vector<std::unique_ptr<Object>> ContentLibrary::build(const SceneDesc& desc) const {
  std::vector<std::unique_ptr<Object>> roots;
  BuildCtx ctx(rt_, roots);
  roots.reserve(desc.objects.size());
  for (auto& node : desc.objects) buildNode(node, desc.file, nullptr, ctx, &roots);
  resolvePending(ctx);
  return roots;
}

json ContentLibrary::readAsset(const std::string& name) const {
  if (!safeName(name, false)) throw ContentError("'" + name + "' is not an asset name");
  std::string file = (fs::path(dir_) / "assets" / (name + ".json")).string();
  if (missing(file)) throw ContentError("no asset named '" + name + "' (" + file + ")");
  return parseJson(readFile(file), file);
}

bool ContentLibrary::hasAsset(const std::string& name) const {
  return safeName(name, false) && !missing((fs::path(dir_) / "assets" / (name + ".json")).string());
}

std::string ContentLibrary::checkAll() const {
  try {
    struct stat st;
    if (dir_.empty() || ::stat(dir_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
      return "content folder '" + dir_ + "' does not exist or is not a folder";
    const std::string index = (fs::path(dir_) / "scenes" / "index.json").string();
    if (missing(index)) return index + ": missing (it lists the scenes the game loads)";
    std::vector<std::string> scenes = readIndex();
    for (const char* sub : {"scenes", "prefabs", "assets"}) {
      const fs::path d = fs::path(dir_) / sub;
      if (missing(d.string())) continue;
      // Prefabs in subfolders are checked where the scenes place them (they
      // may refer to objects of those scenes).
      std::vector<fs::path> files;
      for (auto& f : fs::directory_iterator(d))
        if (f.path().extension() == ".json") files.push_back(f.path());
      std::sort(files.begin(), files.end());
      for (auto& p : files) {
        const std::string f = p.string();
        if (std::string(sub) == "scenes") {
          if (p.filename() == "index.json") continue;
          build(*readScene(p.stem().string()));
        } else if (std::string(sub) == "prefabs") {
          const std::string name = p.stem().string();
          SceneDesc desc;
          desc.name = name;
          desc.file = f;
          Expansion ex;
          PrefabCacheScope cacheScope(prefabCache_);
          json e = loadPrefab(name, f, "", ex, 1, true);
          e["__prefabRoot"] = true;
          desc.objects = json::array({e});
          build(desc);
        } else {
          parseJson(readFile(f), f);
        }
      }
    }
    for (auto& s : scenes)
      if (missing(scenePath(s))) return index + ": names a scene that does not exist: " + s;
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

}  // namespace eng
