// Content files. A scene load has two passes over the parsed documents:
//   reading  parse the scene and each prefab it places once (RapidJSON, one
//            memory pool per file, so a document is freed in one step), then
//            check every node, count objects and levels against
//            ContentLimits (ContentReader);
//   building make the objects straight from the parsed nodes: a prefab
//            instance is built from the one shared parsed prefab, then its
//            own keys, additions and overrides are applied to what was built;
//            references are resolved once every object exists (ContentBuilder).
// Field values reach the codecs in place (FieldValue: no copy of a value per
// field); settings assets and the scene index stay nlohmann documents.
#include "engine/core/Content.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <rapidjson/document.h>
#include <rapidjson/encodedstream.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "engine/core/Runtime.h"

namespace fs = std::filesystem;
using nlohmann::json;
namespace rj = rapidjson;
using JVal = rj::Value;

namespace eng {

// One parsed content file.
struct ParsedFile {
  std::string file;
  std::string text;  // the text the document's strings stand in, when parsed in place
  rj::Document doc;
};

// A prefab parsed and checked once per scene read, with the objects and
// levels one instance of it holds.
struct ParsedPrefab {
  std::unique_ptr<ParsedFile> parsed;
  long long objects = 0;
  int height = 0;
  std::string rootName;  // the name its root gets when an instance sets none
};

struct ParsedContent {
  std::unique_ptr<ParsedFile> scene;  // null for a prefab built on its own
  std::map<std::string, ParsedPrefab, std::less<>> prefabs;
};

namespace {

// True when nothing is at `path` (a path that cannot be looked at for another
// reason is left to readContentFile, which says why).
bool missing(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) return false;
  return errno == ENOENT || errno == ENOTDIR;
}

const std::string kNone;
const std::string kObject = "Object";

// nlohmann documents: the scene index and settings assets.
json parseJson(const std::string& text, const std::string& file) {
  checkJsonNesting(text, file);
  try {
    return json::parse(text);
  } catch (const json::exception& e) {  // a syntax error, or a number too large for a double
    throw ContentError(file + ": not valid JSON: " + e.what());
  }
}

std::string readFile(const std::string& path) { return readContentFile(path); }

// The document's own parse, refusing arrays and objects nested deeper than
// ContentLimits::jsonDepth as it meets them (so the text is read once, and
// no parser, copy or printer of the values recurses further).
class DepthLimited {
 public:
  explicit DepthLimited(rj::Document& d) : d_(d) {}
  bool tooDeep = false;
  bool Null() { return d_.Null(); }
  bool Bool(bool b) { return d_.Bool(b); }
  bool Int(int i) { return d_.Int(i); }
  bool Uint(unsigned i) { return d_.Uint(i); }
  bool Int64(int64_t i) { return d_.Int64(i); }
  bool Uint64(uint64_t i) { return d_.Uint64(i); }
  bool Double(double v) { return d_.Double(v); }
  bool RawNumber(const char* s, rj::SizeType n, bool copy) { return d_.RawNumber(s, n, copy); }
  bool String(const char* s, rj::SizeType n, bool copy) { return d_.String(s, n, copy); }
  bool Key(const char* s, rj::SizeType n, bool copy) { return d_.Key(s, n, copy); }
  bool StartObject() { return enter() && d_.StartObject(); }
  bool EndObject(rj::SizeType n) {
    --depth_;
    return d_.EndObject(n);
  }
  bool StartArray() { return enter() && d_.StartArray(); }
  bool EndArray(rj::SizeType n) {
    --depth_;
    return d_.EndArray(n);
  }

 private:
  bool enter() {
    tooDeep = ++depth_ > ContentLimits::jsonDepth;
    return !tooDeep;
  }
  rj::Document& d_;
  int depth_ = 0;
};

// Line and column (from 1) of byte `at` of `text`.
std::string lineColumn(const std::string& text, size_t at) {
  size_t line = 1, lineStart = 0;
  for (size_t i = 0; i < at; ++i)
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  return "line " + std::to_string(line) + ", column " + std::to_string(at - lineStart + 1);
}

// No byte of `text` is past 127 (eight at a time).
bool isAscii(std::string_view text) {
  uint64_t high = 0;
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, text.data() + i, 8);
    high |= w;
  }
  for (; i < text.size(); ++i) high |= static_cast<unsigned char>(text[i]);
  return (high & 0x8080808080808080ull) == 0;
}

// Scene and prefab documents.
std::unique_ptr<ParsedFile> parseDoc(std::string text, const std::string& file) {
  auto p = std::make_unique<ParsedFile>();
  p->file = file;
  // Numbers at RapidJSON's normal precision: the short decimals content holds
  // are read exactly (one exact power of ten); its full-precision path passes
  // zero to clz on inputs like 0e88 (undefined behaviour).
  // Text that is all ASCII is valid UTF-8 whatever it holds, so only other
  // text is validated as it is read (a third of the parse).
  rj::ParseResult result;
  bool tooDeep = false;
  const bool ascii = isAscii(text);
  // All-ASCII text without an escape is parsed in place: each string is
  // read where it stands, its closing quote made its end, instead of being
  // copied into the document, and the text lives as long as the document.
  // An escape would move the characters after it (a "\n" becomes a line
  // break), and an error's line and column are counted in the text; and
  // the in-place stream has no end but the text's closing NUL, which
  // checking a UTF-8 sequence cut short by the end of the file would read
  // past. Other text is parsed from where it is read, as before.
  const bool inPlace = ascii && text.find('\\') == std::string::npos;
  if (inPlace) p->text.swap(text);
  const std::string& src = inPlace ? p->text : text;
  auto parse = [&](rj::Document& d) {
    DepthLimited h(d);
    rj::Reader reader;
    if (inPlace) {
      rj::InsituStringStream in(p->text.data());
      result = reader.Parse<rj::kParseInsituFlag>(in, h);
    } else {
      rj::MemoryStream ms(src.data(), src.size());
      rj::EncodedInputStream<rj::UTF8<>, rj::MemoryStream> in(ms);
      result = ascii ? reader.Parse<rj::kParseDefaultFlags>(in, h) : reader.Parse<rj::kParseValidateEncodingFlag>(in, h);
    }
    tooDeep = h.tooDeep;
    return !result.IsError();
  };
  p->doc.Populate(parse);
  if (tooDeep)  // stopped just after the bracket one too deep
    throw ContentError(file + ": " + lineColumn(src, std::min(result.Offset(), src.size()) - 1) +
                       ": arrays and objects nested more than " + std::to_string(ContentLimits::jsonDepth) + " deep");
  if (result.IsError()) {
    const size_t at = std::min(result.Offset(), src.size());
    std::string near = src.substr(at, 24);
    if (auto nl = near.find_first_of("\r\n"); nl != std::string::npos) near.resize(nl);
    throw ContentError(file + ": not valid JSON: " + lineColumn(src, at) + ": " + rj::GetParseError_En(result.Code()) +
                       (near.empty() ? std::string(" (at the end)") : " (at '" + near + "')"));
  }
  return p;
}

std::string dump(const JVal& v) { return FieldValue::parsed(&v).dump(); }

std::string_view str(const JVal& v) { return {v.GetString(), v.GetStringLength()}; }
// a == b, told apart by length and first letter before the rest is compared
// (keys and names of content are short and mostly differ there).
bool same(std::string_view a, std::string_view b) {
  return a.size() == b.size() && (a.empty() || (a[0] == b[0] && std::memcmp(a.data(), b.data(), a.size()) == 0));
}
const JVal* member(const JVal& o, std::string_view key) {
  for (const auto& m : o.GetObject())
    if (same(str(m.name), key)) return &m.value;
  return nullptr;
}
// A string member, or dflt when absent or not a string.
std::string_view strMember(const JVal& o, std::string_view key, std::string_view dflt) {
  const JVal* v = member(o, key);
  return v && v->IsString() ? str(*v) : dflt;
}
bool isInteger(const JVal& v) { return v.IsInt64() || v.IsUint64(); }

// Where a reference waiting to be resolved was read: a node's place and the
// places above it, kept as parts that outlive the nodes being built (their
// names point into the parsed documents, which live until the references
// are resolved) and made into text only for an error, as Loc::str makes it.
struct KeptLoc {
  const KeptLoc* up;
  const char* lit;
  long long index;
  std::string_view name;
  bool named;
  const std::string* text;
  void appendTo(std::string& s) const {
    if (up) up->appendTo(s);
    s += lit;
    if (text) s += *text;
    if (index >= 0) {
      char buf[24];
      auto [end, ec] = std::to_chars(buf, buf + sizeof buf, index);
      s += '[';
      s.append(buf, end);
      s += ']';
    }
    if (named) {
      s += '(';
      s += name;
      s += ')';
    }
  }
};

// Where a node sits in its file, composed into text only for an error:
// "objects[2](Canvas)/children[0](Pause)".
struct Loc {
  const Loc* up = nullptr;
  const char* lit = "";   // text after the parent's
  long long index = -1;   // "[index]" after lit
  std::string_view name;  // "(name)" last, when named
  bool named = false;
  const std::string* text = nullptr;      // ready text after lit (an override's path)
  mutable std::string made;               // the text, once asked for (children share their parent's)
  mutable const KeptLoc* kept = nullptr;  // its parts kept for a reference resolved later (BuildCtx::keep)
  const std::string& str() const {
    if (!made.empty() || (!up && !*lit && !text && index < 0 && !named)) return made;
    if (up) made = up->str();
    made += lit;
    if (text) made += *text;
    if (index >= 0) {
      char buf[24];
      auto [end, ec] = std::to_chars(buf, buf + sizeof buf, index);
      made += '[';
      made.append(buf, end);
      made += ']';
    }
    if (named) {
      made += '(';
      made += name;
      made += ')';
    }
    return made;
  }
  Loc child(const char* l, long long i = -1) const { return Loc{this, l, i, {}, false, nullptr, {}, nullptr}; }
  Loc withName(std::string_view n) const { return Loc{this, "", -1, n, true, nullptr, {}, nullptr}; }
};

[[noreturn]] void fail(const std::string& file, const std::string& where, const std::string& what) {
  throw ContentError(file + ": " + (where.empty() ? std::string() : where + ": ") + what);
}
[[noreturn]] void fail(const std::string& file, const Loc& where, const std::string& what) { fail(file, where.str(), what); }

constexpr std::string_view kNodeKeys[] = {"name",   "tag",        "active",   "position", "rotation",
                                          "scale",  "components", "children", "prefab",   "override",
                                          "repeat", "template",   "comment",  "deferred", "generated"};
// The keys of an object node, in the order of kNodeKeys.
enum NodeKey : int {
  kName,
  kTag,
  kActive,
  kPosition,
  kRotation,
  kScale,
  kComponents,
  kChildren,
  kPrefab,
  kOverride,
  kRepeat,
  kTemplate,
  kComment,
  kDeferred,
  kGenerated,
  kNodeKeyCount
};
int nodeKey(std::string_view k) {
  // Told apart by length and first letter, then compared once.
  auto is = [&](NodeKey key) {
    return std::memcmp(k.data(), kNodeKeys[key].data(), kNodeKeys[key].size()) == 0 ? int(key) : -1;
  };
  switch (k.size()) {
    case 3: return is(kTag);
    case 4: return is(kName);
    case 5: return is(kScale);
    case 6:
      switch (k[0]) {
        case 'a': return is(kActive);
        case 'p': return is(kPrefab);
        case 'r': return is(kRepeat);
        default: return -1;
      }
    case 7: return is(kComment);
    case 8:
      switch (k[0]) {
        case 'p': return is(kPosition);
        case 'r': return is(kRotation);
        case 'c': return is(kChildren);
        case 'o': return is(kOverride);
        case 't': return is(kTemplate);
        case 'd': return is(kDeferred);
        default: return -1;
      }
    case 9: return is(kGenerated);
    case 10: return is(kComponents);
    default: return -1;
  }
}
// A node's values by key, found in one pass over its members (the first of
// each; the reader refuses a key given twice).
struct NodeKeys {
  const JVal* at[kNodeKeyCount] = {};
  const JVal* operator[](NodeKey k) const { return at[k]; }
};
NodeKeys keysOf(const JVal& node) {
  NodeKeys ks;
  for (const auto& m : node.GetObject())
    if (const int i = nodeKey(str(m.name)); i >= 0 && !ks.at[i]) ks.at[i] = &m.value;
  return ks;
}
std::string_view strOr(const JVal* v, std::string_view dflt) { return v && v->IsString() ? str(*v) : dflt; }

// Bits of the instance keys a deferred prefab instance set itself (the
// prefab root's own values fill in the others when it is built).
enum : uint8_t { kSetTag = 1, kSetActive = 2, kSetPosition = 4, kSetRotation = 8, kSetScale = 16 };
const std::pair<const char*, uint8_t> kDeferredKeys[] = {
    {"tag", kSetTag}, {"active", kSetActive}, {"position", kSetPosition}, {"rotation", kSetRotation}, {"scale", kSetScale}};

Vec3 vec3(const JVal& j, const std::string& file, const Loc& where, const char* key) {
  if (!j.IsArray() || j.Size() != 3 || !j[0].IsNumber() || !j[1].IsNumber() || !j[2].IsNumber())
    fail(file, where, std::string("'") + key + "' must be an array of three numbers, got " + dump(j));
  Vec3 v{static_cast<float>(j[0].GetDouble()), static_cast<float>(j[1].GetDouble()), static_cast<float>(j[2].GetDouble())};
  if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
    fail(file, where, std::string("'") + key + "' holds a number too large for a float, got " + dump(j));
  return v;
}

// An integer member of a repeat block, within [lo, hi].
long long boundedInt(const JVal& j, const char* key, long long lo, long long hi, const std::string& file, const Loc& where) {
  bool ok = false;
  long long v = 0;
  if (j.IsUint64()) {
    ok = j.GetUint64() <= static_cast<uint64_t>(hi);
    v = ok ? static_cast<long long>(j.GetUint64()) : 0;
    ok = ok && v >= lo;
  } else if (j.IsInt64()) {
    v = j.GetInt64();
    ok = v >= lo && v <= hi;
  }
  if (!ok)
    fail(file, where,
         std::string("\"") + key + "\" must be an integer from " + std::to_string(lo) + " to " + std::to_string(hi) +
             ", got " + dump(j));
  return v;
}

std::string objectsLimitText() { return "expands to more than " + std::to_string(ContentLimits::sceneObjects) + " objects"; }

// The repeat block's numbers (checked by the reader before the builder uses them).
struct Repeat {
  int count = 0, columns = 1;
  Vec3 step{0}, rowStep{0};
};
Repeat readRepeat(const JVal& node, const std::string& file, const Loc& where) {
  const JVal* r = member(node, "repeat");
  if (!member(node, "template")) fail(file, where, "a repeat block needs a \"template\"");
  const JVal* count = r->IsObject() ? member(*r, "count") : nullptr;
  if (!count || !isInteger(*count)) fail(file, where, "\"repeat\" needs an integer \"count\"");
  const JVal* columns = member(*r, "columns");
  if (columns && !isInteger(*columns)) fail(file, where, "\"columns\" must be an integer");
  Repeat out;
  out.count = static_cast<int>(boundedInt(*count, "count", 0, ContentLimits::repeatCount, file, where));
  out.columns = columns ? static_cast<int>(boundedInt(*columns, "columns", 1, INT32_MAX, file, where))
                        : (out.count > 0 ? out.count : 1);
  if (const JVal* s = member(*r, "step")) out.step = vec3(*s, file, where, "step");
  if (const JVal* s = member(*r, "rowStep")) out.rowStep = vec3(*s, file, where, "rowStep");
  return out;
}

class BuildCtx : public LoadCtx {
 public:
  BuildCtx(Runtime& rt, const std::vector<std::unique_ptr<Object>>& roots) : LoadCtx(rt), roots(roots) {}
  // A reference waiting for every object to exist. Its location is kept as
  // parts (the node's place, the component and the field).
  struct Pending {
    Object* base;
    std::string path;
    void* slot;        // a field set by setAt (no function object),
    SlotSetter setAt;  // else by the function objects of fns[fn]
    RefCheck checkAt;
    int fn;
    const std::string* file;
    const KeptLoc* node;
    long long compSlot;  // -1: an override's component, named by type only
    std::string_view compType;
    const std::string* key;
    const Component* comp;   // the field it fills: a later value of the same
    const FieldInfo* field;  // field (an override) replaces it
    bool replaced = false;
    std::string where() const { return whereOf(node, compSlot, compType, *key); }
  };
  // The function objects of a reference given as such (deferRef, deferChildren).
  struct PendingFn {
    std::function<void(Object*)> set;
    std::function<void(const std::vector<Object*>&)> setChildren;
    std::function<std::string(Object*)> check;
  };
  void deferRef(const std::string& path, std::function<void(Object*)> set,
                std::function<std::string(Object*)> check) override {
    fns.push_back({std::move(set), nullptr, std::move(check)});
    pending.push_back({base, path, nullptr, nullptr, nullptr, static_cast<int>(fns.size() - 1), file, keep(nodeWhere),
                       compSlot, compType, key, comp, field});
  }
  void deferRefAt(std::string_view path, void* slot, SlotSetter set, RefCheck check) override {
    // Where nothing built so far can still change (see settled), an object
    // found now is the one the path names once every object exists: it is
    // set at once, without waiting. Anything else waits, so every error
    // still comes in its turn.
    if (settled) {
      Object* o = nullptr;
      try {
        o = resolve(path, base, false);
      } catch (const std::exception&) {
        o = nullptr;
      }
      if (o && check(o).empty()) {
        set(slot, o, std::string(path));
        return;
      }
    }
    pending.push_back(
        {base, std::string(path), slot, set, check, -1, file, keep(nodeWhere), compSlot, compType, key, comp, field});
  }
  void deferChildren(const std::string& path, std::function<void(const std::vector<Object*>&)> set,
                     std::function<std::string(Object*)> check) override {
    fns.push_back({nullptr, std::move(set), std::move(check)});
    pending.push_back({base, path, nullptr, nullptr, nullptr, static_cast<int>(fns.size() - 1), file, keep(nodeWhere),
                       compSlot, compType, key, comp, field});
  }
  // "/components[i](Type)", or "/components(Type)" for an override's.
  static std::string compText(long long slot, std::string_view type) {
    std::string s = "/components";
    if (slot >= 0) s += "[" + std::to_string(slot) + "]";
    s += "(";
    s += type;
    s += ")";
    return s;
  }
  std::string compWhere() const { return compText(compSlot, compType); }
  static std::string whereOf(const KeptLoc* node, long long slot, std::string_view type, const std::string& key) {
    std::string s;
    if (node) node->appendTo(s);
    s += compText(slot, type);
    s += ".";
    s += key;
    return s;
  }
  // The parts of `l` and the places above it, each place kept once.
  const KeptLoc* keep(const Loc* l) {
    if (!l) return nullptr;
    if (l->kept) return l->kept;
    const KeptLoc* up = keep(l->up);
    const std::string* text = l->text ? &keptTexts.emplace_back(*l->text) : nullptr;
    l->kept = &keptLocs.emplace_back(KeptLoc{up, l->lit, l->index, l->name, l->named, text});
    return l->kept;
  }

  // A value of `field` of `c` read again: the references the earlier value
  // left waiting are dropped (newest first, back to `since`).
  void replaceField(const Component* c, const FieldInfo* f, size_t since) {
    for (size_t i = pending.size(); i-- > since;)
      if (pending[i].comp == c && pending[i].field == f) pending[i].replaced = true;
  }

  // "#N" as an index (npos when it is not one).
  static size_t indexOf(std::string_view seg) {
    size_t i = 0;
    auto [end, ec] = std::from_chars(seg.data() + 1, seg.data() + seg.size(), i);
    return ec == std::errc() && end == seg.data() + seg.size() && seg.size() > 1 ? i : std::string_view::npos;
  }

  Object* resolve(const Pending& p) const { return resolve(p.path, p.base, true); }
  // `survivors`: a first name no top object of the scene has may name an
  // object that survives scene loads.
  Object* resolve(std::string_view path, Object* base, bool survivors) const {
    Object* cur = nullptr;
    bool first = true;
    if (path.starts_with("./") || path == ".") {
      cur = base;
      path.remove_prefix(path.size() >= 2 ? 2 : 1);
      first = false;
      if (!cur) return nullptr;
    }
    while (!path.empty()) {
      const size_t cut = path.find('/');
      const std::string_view seg = path.substr(0, cut);
      path.remove_prefix(cut == std::string_view::npos ? path.size() : cut + 1);
      if (seg.empty()) continue;
      if (first) {
        first = false;
        if (seg[0] == '#') {
          size_t i = indexOf(seg);
          cur = i < roots.size() ? roots[i].get() : nullptr;
        } else {
          cur = rootNamed(seg);
          if (!cur && survivors)  // objects that survive scene loads can be named too
            for (auto& r : rt.roots())
              if (r->name == seg && r->surviveLoads()) {
                cur = r.get();
                break;
              }
        }
      } else if (seg == "..") {
        cur = cur ? cur->parent() : nullptr;
      } else if (seg[0] == '#') {
        size_t i = indexOf(seg);
        cur = i < cur->childCount() ? &cur->child(i) : nullptr;
      } else {
        cur = cur->findChild(seg);
      }
      if (!cur) return nullptr;
    }
    return cur;
  }

  // The first top object named `name`. Many references name a top object,
  // so past a few of them the names are indexed once (they do not change
  // while references are resolved).
  Object* rootNamed(std::string_view name) const {
    if (roots.size() < 16) {
      for (auto& r : roots)
        if (r->name == name) return r.get();
      return nullptr;
    }
    if (indexedRoots != roots.size()) {
      // Top objects are only added (built in order, each named for good by
      // the time a reference looks for it), so the index grows with them.
      if (indexedRoots > roots.size()) {
        rootIndex.clear();
        indexedRoots = 0;
      }
      for (size_t i = indexedRoots; i < roots.size(); ++i)
        rootIndex.try_emplace(std::string_view(roots[i]->name), roots[i].get());
      indexedRoots = roots.size();
      lastRootName.clear();
    }
    // References next to one another mostly name the same top object.
    if (!lastRootName.empty() && name == lastRootName) return lastRoot;
    auto it = rootIndex.find(name);
    lastRootName.assign(name);
    lastRoot = it == rootIndex.end() ? nullptr : it->second;
    return lastRoot;
  }

  const std::vector<std::unique_ptr<Object>>& roots;
  // True while every object built so far keeps its name, components and
  // place from now on: the builder clears it inside a prefab instance (its
  // root is renamed, given components and its overrides after its contents
  // are built) and a repeat block's copy (renamed once built).
  bool settled = false;
  mutable std::unordered_map<std::string_view, Object*> rootIndex;
  mutable size_t indexedRoots = 0;
  mutable std::string lastRootName;  // the name rootNamed looked up last, and what it found
  mutable Object* lastRoot = nullptr;
  std::vector<Pending> pending;
  std::vector<PendingFn> fns;
  std::deque<KeptLoc> keptLocs;
  std::deque<std::string> keptTexts;
  Object* base = nullptr;
  const std::string* file = &kNone;
  const Loc* nodeWhere = nullptr;
  long long compSlot = -1;    // the component being read: its slot (-1 in an override)
  std::string_view compType;  // and its type
  const std::string* key = &kNone;
  const Component* comp = nullptr;
  const FieldInfo* field = nullptr;
};

void resolvePending(BuildCtx& ctx) {
  for (auto& p : ctx.pending) {
    if (p.replaced) continue;
    Object* o = nullptr;
    try {
      o = ctx.resolve(p);
    } catch (const std::exception&) {
      o = nullptr;
    }
    if (!o) fail(*p.file, p.where(), "no object at '" + p.path + "'");
    if (p.setAt) {
      if (std::string err = p.checkAt(o); !err.empty()) fail(*p.file, p.where(), err);
      p.setAt(p.slot, o, p.path);
    } else if (BuildCtx::PendingFn& f = ctx.fns[static_cast<size_t>(p.fn)]; f.setChildren) {
      std::vector<Object*> kids;
      for (size_t i = 0; i < o->childCount(); ++i) {
        Object* k = &o->child(i);
        if (std::string err = f.check(k); !err.empty()) fail(*p.file, p.where(), err);
        kids.push_back(k);
      }
      f.setChildren(kids);
    } else {
      if (std::string err = f.check(o); !err.empty()) fail(*p.file, p.where(), err);
      f.set(o);
    }
  }
}

// A name that stays inside its folder: not empty, not absolute, no "..", no NUL.
bool safeName(std::string_view name, bool subfolders) {
  return !name.empty() && name[0] != '/' && name.find("..") == std::string::npos && name.find('\0') == std::string::npos &&
         (subfolders || name.find('/') == std::string::npos);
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

void parseContentOnly(std::string text, const std::string& file) { parseDoc(std::move(text), file); }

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

// The reading pass: parses each prefab once, checks every node and holds the
// scene to ContentLimits before anything is built.
class ContentReader {
 public:
  ContentReader(const ContentLibrary& lib, ParsedContent& pc) : lib_(lib), pc_(pc) {}
  // What the reading has met so far, held against ContentLimits.
  struct Expansion {
    std::vector<std::string> prefabStack;  // the prefabs being read, outermost first
    long long objects = 0;                 // objects counted so far
    int height = 0;                        // levels in the node checkNode met last
  };

  void checkNode(const JVal& node, const std::string& file, const Loc& where, Expansion& ex, int depth) {
    if (!node.IsObject()) fail(file, where, "an object node must be a JSON object, got " + dump(node));
    if (depth > ContentLimits::objectDepth)
      fail(file, where, "objects nested more than " + std::to_string(ContentLimits::objectDepth) + " levels deep");
    NodeKeys ks;
    for (auto it = node.MemberBegin(); it != node.MemberEnd(); ++it) {
      const std::string_view k = str(it->name);
      const int i = nodeKey(k);
      if (i < 0) fail(file, where, "unknown key '" + std::string(k) + "'");
      if (ks.at[i]) fail(file, where, "key '" + std::string(k) + "' given twice");
      ks.at[i] = &it->value;
    }

    if (ks[kRepeat]) {
      const Repeat r = readRepeat(node, file, where);
      const long long before = ex.objects;
      const JVal& tmpl = *ks[kTemplate];
      checkNode(tmpl, file, where.child("/template"), ex, depth);
      if (member(tmpl, "repeat")) fail(file, where, "a repeat template cannot itself repeat");
      // The template is counted once already; its copies are counted here.
      const long long each = ex.objects - before;
      if (before + each * r.count > ContentLimits::sceneObjects) fail(file, where, objectsLimitText());
      ex.objects = before + each * r.count;
      if (r.count == 0) ex.height = 0;
      return;
    }

    const JVal* prefab = ks[kPrefab];
    if (const JVal* d = ks[kDeferred]) {
      if (!d->IsBool()) fail(file, where, "'deferred' must be true or false");
      if (d->GetBool()) {
        checkDeferred(node, file, where);
        if (++ex.objects > ContentLimits::sceneObjects) fail(file, where, objectsLimitText());
        ex.height = 1;
        return;
      }
    }
    std::string_view name = kObject;
    if (prefab) {
      if (!prefab->IsString()) fail(file, where, "\"prefab\" must be a name");
      name = usePrefab(std::string(str(*prefab)), file, where, ex, depth).rootName;
    } else if (++ex.objects > ContentLimits::sceneObjects) {
      fail(file, where, objectsLimitText());
    }
    int height = prefab ? ex.height : 1;
    name = strOr(ks[kName], name);
    const Loc label = where.withName(name);
    for (NodeKey k : {kName, kTag})
      if (const JVal* v = ks[k]; v && !v->IsString())
        fail(file, label, "'" + std::string(kNodeKeys[k]) + "' must be a string");
    if (const JVal* v = ks[kActive]; v && !v->IsBool()) fail(file, label, "'active' must be true or false");
    if (const JVal* v = ks[kGenerated]; v && !v->IsString())
      fail(file, label, "'generated' names the script that writes the file");
    for (NodeKey k : {kPosition, kRotation, kScale})
      if (const JVal* v = ks[k]) vec3(*v, file, label, kNodeKeys[k].data());
    if (const JVal* v = ks[kComponents]; v && !v->IsArray()) fail(file, label, "'components' must be an array");
    if (const JVal* kids = ks[kChildren]) {
      if (!kids->IsArray()) fail(file, label, "'children' must be an array");
      for (rj::SizeType i = 0; i < kids->Size(); ++i) {
        checkNode((*kids)[i], file, label.child("/children", i), ex, depth + 1);
        height = std::max(height, ex.height + 1);
      }
    }
    if (const JVal* ov = ks[kOverride]) checkOverrides(*ov, file, label);
    ex.height = height;
  }

  // The prefab `name` as one instance of it at `depth` (its objects and
  // levels counted); parsed and checked on its first instance only.
  const ParsedPrefab& usePrefab(const std::string& name, const std::string& file, const Loc& where, Expansion& ex,
                                int depth) {
    if (!safeName(name, true)) fail(file, where, "'" + name + "' is not a prefab name");
    auto& stack = ex.prefabStack;
    if (std::find(stack.begin(), stack.end(), name) != stack.end())
      fail(file, where, "prefab '" + name + "' contains itself");
    if (static_cast<int>(stack.size()) >= ContentLimits::prefabDepth)
      fail(file, where, "prefabs nested more than " + std::to_string(ContentLimits::prefabDepth) + " deep");
    auto place = [&](const ParsedPrefab& c) -> const ParsedPrefab& {
      if (depth + c.height - 1 > ContentLimits::objectDepth)
        fail(file, where, "objects nested more than " + std::to_string(ContentLimits::objectDepth) + " levels deep");
      if (ex.objects + c.objects > ContentLimits::sceneObjects) fail(file, where, objectsLimitText());
      ex.objects += c.objects;
      ex.height = c.height;
      return c;
    };
    if (auto it = pc_.prefabs.find(name); it != pc_.prefabs.end()) return place(it->second);
    std::string pfile = (fs::path(lib_.dir_) / "prefabs" / (name + ".json")).string();
    if (missing(pfile)) fail(file, where, "unknown prefab '" + name + "'");
    ParsedPrefab p;
    p.parsed = parseDoc(readFile(pfile), pfile);
    const JVal& root = p.parsed->doc;
    stack.push_back(name);
    // Read at this instance's depth, so nesting is held to the limit while it
    // is read; the objects it holds are counted per instance by place().
    const long long before = ex.objects;
    checkNode(root, pfile, Loc{}, ex, depth);
    stack.pop_back();
    if (member(root, "repeat")) fail(pfile, "", "a prefab is one object, not a repeat block");
    if (const JVal* d = member(root, "deferred"); d && d->IsBool() && d->GetBool())
      fail(pfile, "", "a prefab's own root cannot be deferred");
    p.objects = ex.objects - before;
    p.height = ex.height;
    ex.objects = before;
    std::string_view rootName = kObject;
    if (const JVal* inner = member(root, "prefab"); inner && inner->IsString())
      rootName = pc_.prefabs.at(std::string(str(*inner))).rootName;
    p.rootName = std::string(strMember(root, "name", rootName));
    return place(pc_.prefabs.emplace(name, std::move(p)).first->second);
  }

 private:
  // A deferred prefab instance stays one object (its name, tag, active flag
  // and pose) until ContentLibrary::buildDeferred builds the prefab into it;
  // the prefab file is only checked to exist here.
  void checkDeferred(const JVal& node, const std::string& file, const Loc& where) {
    const JVal* p = member(node, "prefab");
    if (!p || !p->IsString()) fail(file, where, "'deferred' is for a prefab instance (\"prefab\": name)");
    const std::string prefab(str(*p));
    const Loc label = where.withName(strMember(node, "name", prefab));
    for (const char* k : {"override", "components", "children"})
      if (member(node, k)) fail(file, label, std::string("a deferred prefab instance cannot have '") + k + "'");
    const JVal* n = member(node, "name");
    if (!n || !n->IsString()) fail(file, label, "a deferred prefab instance needs a \"name\"");
    if (!safeName(prefab, true)) fail(file, label, "'" + prefab + "' is not a prefab name");
    if (missing((fs::path(lib_.dir_) / "prefabs" / (prefab + ".json")).string()))
      fail(file, label, "unknown prefab '" + prefab + "'");
    for (auto [k, bit] : kDeferredKeys) {
      const JVal* v = member(node, k);
      if (!v) continue;
      if (bit == kSetTag && !v->IsString()) fail(file, label, "'tag' must be a string");
      if (bit == kSetActive && !v->IsBool()) fail(file, label, "'active' must be true or false");
      if (bit >= kSetPosition) vec3(*v, file, label, k);
    }
  }

  // The form of an "override" block (its paths are looked up when it is built).
  static void checkOverrides(const JVal& ov, const std::string& file, const Loc& label) {
    if (!ov.IsObject()) fail(file, label, "'override' must map child paths to changes");
    for (const auto& [pathV, change] : ov.GetObject()) {
      const std::string path(str(pathV));
      const Loc owhere{&label, "/override", -1, {}, false, nullptr, {}};
      const std::string where = owhere.str() + "[" + path + "]";
      if (!change.IsObject()) fail(file, where, "an override is an object");
      for (const auto& [kV, v] : change.GetObject()) {
        const std::string_view k = str(kV);
        if (k == "name" || k == "tag") {
          if (!v.IsString()) fail(file, where, "'" + std::string(k) + "' must be a string");
        } else if (k == "active") {
          if (!v.IsBool()) fail(file, where, "'active' must be true or false");
        } else if (k == "position" || k == "rotation" || k == "scale") {
          vec3(v, file, Loc{nullptr, "", -1, {}, false, &where, {}}, std::string(k).c_str());
        } else if (k == "components") {
          if (!v.IsObject()) fail(file, where, "'components' of an override maps a type to its field values");
          for (const auto& [type, fields] : v.GetObject())
            if (!fields.IsObject()) fail(file, where, "field values of '" + std::string(str(type)) + "' must be an object");
        } else {
          fail(file, where, "unknown override key '" + std::string(k) + "'");
        }
      }
    }
  }

  const ContentLibrary& lib_;
  ParsedContent& pc_;
};

// The building pass: objects made straight from the parsed nodes the reader
// checked. Nothing runs while they are built.
class ContentBuilder {
 public:
  ContentBuilder(const ContentLibrary& lib, const ParsedContent& pc, BuildCtx& ctx) : rt_(lib.rt_), pc_(pc), ctx_(ctx) {}
  // With `into`, the node's contents go onto that existing object (a
  // deferred prefab instance being built): its active flag is kept apart in
  // intoActive, so nothing of it runs before the build is done.
  Object* into = nullptr;
  bool intoActive = true;
  bool intoUsed = false;

  // Builds a node (a repeat block builds each copy) under `parent`, or into
  // `roots` when it is a top object.
  void node(const JVal& n, const std::string& file, const Loc& at, Object* parent,
            std::vector<std::unique_ptr<Object>>* roots) {
    const NodeKeys ks = keysOf(n);
    if (!ks[kRepeat]) {
      one(n, ks, file, at, parent, roots, false);
      return;
    }
    const Repeat r = readRepeat(n, file, at);
    const JVal& tmpl = *ks[kTemplate];
    const NodeKeys tks = keysOf(tmpl);
    if (parent) parent->reserveChildrenForLoad(parent->childCount() + static_cast<size_t>(r.count));
    else roots->reserve(roots->size() + static_cast<size_t>(r.count));
    const Unsettled copies(ctx_, true);  // each copy is renamed once built
    for (int i = 0; i < r.count; ++i) {
      Object* o = one(tmpl, tks, file, at.child("", i), parent, roots, false);
      std::string copy = o->name;  // the template's name, every {i} replaced
      for (size_t p; (p = copy.find("{i}")) != std::string::npos;) copy.replace(p, 3, std::to_string(i));
      o->name = std::move(copy);
      o->setLocalPosition(o->localPosition() + r.step * float(i % r.columns) + r.rowStep * float(i / r.columns));
    }
  }

  // Builds one object node (a plain node or a prefab instance) and returns
  // its object. `prefabRoot`: the node is a prefab's root, whose object is
  // the base of "./" references inside it.
  Object* one(const JVal& n, const std::string& file, const Loc& at, Object* parent,
              std::vector<std::unique_ptr<Object>>* roots, bool prefabRoot) {
    return one(n, keysOf(n), file, at, parent, roots, prefabRoot);
  }

 private:
  Object* one(const JVal& n, const NodeKeys& ks, const std::string& file, const Loc& at, Object* parent,
              std::vector<std::unique_ptr<Object>>* roots, bool prefabRoot) {
    const size_t pendingStart = ctx_.pending.size();
    Object* savedBase = ctx_.base;
    // A prefab's objects, and anything an override may rename, are changed
    // after they are built.
    const Unsettled changedLater(ctx_, prefabRoot || ks[kPrefab] || ks[kOverride]);
    Object* o = nullptr;
    const JVal* prefab = ks[kPrefab];
    const JVal* deferred = ks[kDeferred];
    if (deferred && deferred->GetBool()) {
      o = make(std::string(strOr(ks[kName], kObject)), parent, roots);
      uint8_t keys = 0;
      for (auto [k, bit] : kDeferredKeys)
        if (ks[static_cast<NodeKey>(nodeKey(k))]) keys |= bit;
      applyKeys(*o, ks, file, at);
      o->setDeferredForLoad(std::string(str(*prefab)), keys);
      return o;
    }
    std::string_view name = kObject;
    const ParsedPrefab* p = nullptr;
    if (prefab) {
      p = &pc_.prefabs.at(std::string(str(*prefab)));
      name = p->rootName;
    }
    name = strOr(ks[kName], name);
    const Loc label = at.withName(name);
    size_t firstComponent = 0;
    if (p) {
      // The shared parsed prefab, built as it stands; this instance's keys,
      // additions and overrides then change what was built.
      o = one(p->parsed->doc, p->parsed->file, Loc{}, parent, roots, true);
      ctx_.base = o;
      if (const JVal* v = ks[kName]) o->name = std::string(str(*v));
      firstComponent = o->components().size();
    } else {
      if (into && !intoUsed) {
        o = into;
        intoUsed = true;
      } else {
        o = make(std::string(name), parent, roots);
      }
      if (prefabRoot) ctx_.base = o;
    }
    applyKeys(*o, ks, file, label);
    if (const JVal* comps = ks[kComponents]) components(*o, *comps, file, label, firstComponent);
    if (const JVal* kids = ks[kChildren]) {
      o->reserveChildrenForLoad(o->childCount() + kids->Size());
      for (rj::SizeType i = 0; i < kids->Size(); ++i) node((*kids)[i], file, label.child("/children", i), o, nullptr);
    }
    if (const JVal* ov = ks[kOverride]) overrides(*o, *ov, file, label, pendingStart);
    ctx_.base = savedBase;
    return o;
  }

  Object* make(std::string name, Object* parent, std::vector<std::unique_ptr<Object>>* roots) {
    auto obj = std::make_unique<Object>(rt_, std::move(name));
    Object* o = obj.get();
    if (parent) parent->attachChildForLoad(std::move(obj));
    else roots->push_back(std::move(obj));
    return o;
  }

  void setActive(Object& o, bool on) {
    if (&o == into) intoActive = on;
    else o.setActiveForLoad(on);
  }

  // tag, active and pose (the reader checked their form).
  void applyKeys(Object& o, const NodeKeys& ks, const std::string& file, const Loc& where) {
    if (const JVal* v = ks[kTag]) o.setTag(std::string(v->GetString(), v->GetStringLength()));
    if (const JVal* v = ks[kActive]) setActive(o, v->GetBool());
    if (const JVal* v = ks[kPosition]) o.setLocalPosition(vec3(*v, file, where, "position"));
    if (const JVal* v = ks[kRotation]) o.setLocalEulerAngles(vec3(*v, file, where, "rotation"));
    if (const JVal* v = ks[kScale]) o.setLocalScale(vec3(*v, file, where, "scale"));
  }

  // The registered type named `name`; a scene names few types many times.
  const TypeInfo* findType(std::string_view name) {
    if (lastType_ && same(lastType_->name, name)) return lastType_;
    const TypeInfo* t = rt_.types().find(name);
    if (t) lastType_ = t;
    return t;
  }

  void components(Object& o, const JVal& comps, const std::string& file, const Loc& where, size_t first) {
    o.reserveComponentsForLoad(o.components().size() + comps.Size());
    for (rj::SizeType i = 0; i < comps.Size(); ++i) {
      const JVal& cj = comps[i];
      const long long slot = static_cast<long long>(first) + static_cast<long long>(i);
      auto slotText = [&] { return where.str() + "/components[" + std::to_string(slot) + "]"; };
      if (!cj.IsObject()) fail(file, slotText(), "a component needs a \"type\"");
      const JVal* typeV = member(cj, "type");
      if (!typeV || !typeV->IsString()) fail(file, slotText(), "a component needs a \"type\"");
      const std::string_view type = str(*typeV);
      ctx_.compSlot = slot;
      ctx_.compType = type;
      const TypeInfo* t = findType(type);
      if (!t) fail(file, where.str() + ctx_.compWhere(), "unknown component type '" + std::string(type) + "'");
      if (!t->create)
        fail(file, where.str() + ctx_.compWhere(),
             "component type '" + std::string(type) + "' cannot be created from content");
      Component& comp = o.addComponent(t->create());
      size_t hint = 0;  // fields are mostly written in the order they are declared
      for (auto f = cj.MemberBegin(); f != cj.MemberEnd(); ++f) {
        const std::string_view key = str(f->name);
        if (key == "type" || key == "comment") continue;
        for (auto dup = cj.MemberBegin(); dup != f; ++dup)
          if (same(str(dup->name), key))
            fail(file, where.str() + ctx_.compWhere(), "field '" + std::string(key) + "' given twice");
        readField(comp, *t, key, f->value, file, where, &hint);
      }
    }
  }

  // One field value (or "enabled") read into a component.
  void readField(Component& comp, const TypeInfo& t, std::string_view key, const JVal& val, const std::string& file,
                 const Loc& where, size_t* hint = nullptr) {
    if (key == "enabled") {
      if (!val.IsBool()) fail(file, where.str() + ctx_.compWhere() + ".enabled", "expected true or false");
      comp.setEnabled(val.GetBool());
      return;
    }
    const FieldInfo* fi = hint ? t.field(key, *hint) : t.field(key);
    if (!fi) fail(file, where.str() + ctx_.compWhere(), "unknown field '" + std::string(key) + "' of " + t.name);
    ctx_.file = &file;
    ctx_.nodeWhere = &where;
    ctx_.key = &fi->name;
    ctx_.comp = &comp;
    ctx_.field = fi;
    try {
      fi->read(comp, FieldValue::parsed(&val), ctx_);
    } catch (const FieldError& e) {
      fail(file, where.str() + ctx_.compWhere() + "." + fi->name, e.what());
    } catch (const json::exception& e) {
      fail(file, where.str() + ctx_.compWhere() + "." + fi->name, e.what());
    }
  }

  // An override path from an instance's root: names or #N, "" the root.
  static Object* findObject(Object& root, const std::string& path) {
    Object* cur = &root;
    std::stringstream ss(path);
    std::string seg;
    while (std::getline(ss, seg, '/')) {
      if (seg.empty()) continue;
      Object* next = nullptr;
      if (seg[0] == '#') {
        size_t i = 0;
        try {
          i = std::stoul(seg.substr(1));
        } catch (const std::exception&) {
          return nullptr;
        }
        if (i < cur->childCount()) next = &cur->child(i);
      } else {
        next = cur->findChild(seg);
      }
      if (!next) return nullptr;
      cur = next;
    }
    return cur;
  }

  // Overrides in the order of their paths, then of their keys.
  void overrides(Object& root, const JVal& ov, const std::string& file, const Loc& label, size_t pendingStart) {
    auto sorted = [](const JVal& obj) {
      std::vector<const JVal::Member*> ms;
      for (const auto& m : obj.GetObject()) ms.push_back(&m);
      std::stable_sort(ms.begin(), ms.end(), [](auto* a, auto* b) { return str(a->name) < str(b->name); });
      return ms;
    };
    for (const JVal::Member* m : sorted(ov)) {
      const std::string path(str(m->name));
      const std::string owhere = label.str() + "/override[" + path + "]";
      const Loc at{nullptr, "", -1, {}, false, &owhere, {}};
      Object* target = findObject(root, path);
      if (!target) fail(file, owhere, "no child '" + path + "' in the prefab");
      for (const JVal::Member* c : sorted(m->value)) {
        const std::string_view k = str(c->name);
        const JVal& v = c->value;
        if (k == "name") target->name = std::string(str(v));
        else if (k == "tag") target->setTag(std::string(str(v)));
        else if (k == "active") setActive(*target, v.GetBool());
        else if (k == "position") target->setLocalPosition(vec3(v, file, at, "position"));
        else if (k == "rotation") target->setLocalEulerAngles(vec3(v, file, at, "rotation"));
        else if (k == "scale") target->setLocalScale(vec3(v, file, at, "scale"));
        else if (k == "components")
          for (const JVal::Member* tc : sorted(v)) {
            const std::string_view type = str(tc->name);
            const TypeInfo* t = rt_.types().find(type);
            Component* comp = nullptr;
            if (t)
              for (auto& cp : target->components()) {
                Component& candidate = *cp;
                if (std::type_index(typeid(candidate)) == t->type) {
                  comp = &candidate;
                  break;
                }
              }
            if (!comp) fail(file, owhere, "the prefab has no component '" + std::string(type) + "' there");
            ctx_.compSlot = -1;
            ctx_.compType = type;
            for (const JVal::Member* f : sorted(tc->value)) {
              const std::string key(str(f->name));
              if (const FieldInfo* fi = t->field(key)) ctx_.replaceField(comp, fi, pendingStart);
              readField(*comp, *t, key, f->value, file, at);
            }
          }
      }
    }
  }

  // While one lives, references wait for every object to exist (see
  // BuildCtx::settled).
  struct Unsettled {
    BuildCtx& ctx;
    bool was;
    Unsettled(BuildCtx& c, bool on) : ctx(c), was(c.settled) {
      if (on) ctx.settled = false;
    }
    ~Unsettled() { ctx.settled = was; }
    Unsettled(const Unsettled&) = delete;
    Unsettled& operator=(const Unsettled&) = delete;
  };

  Runtime& rt_;
  const ParsedContent& pc_;
  BuildCtx& ctx_;
  const TypeInfo* lastType_ = nullptr;
};

std::shared_ptr<SceneDesc> ContentLibrary::readScene(const std::string& name) const {
  if (!safeName(name, false)) throw ContentError("'" + name + "' is not a scene name");
  std::string file = scenePath(name);
  if (missing(file)) throw ContentError("no scene named '" + name + "' (" + file + ")");
  return parseScene(name, file, readFile(file));
}

std::shared_ptr<SceneDesc> ContentLibrary::parseScene(const std::string& name, const std::string& file,
                                                      std::string text) const {
  auto pc = std::make_shared<ParsedContent>();
  pc->scene = parseDoc(std::move(text), file);
  const JVal& j = pc->scene->doc;
  const JVal* objs = j.IsObject() ? member(j, "objects") : nullptr;
  if (!objs || !objs->IsArray()) throw ContentError(file + ": a scene is an object with an array \"objects\"");
  for (const auto& m : j.GetObject()) {
    const std::string_view k = str(m.name);
    if (k != "objects" && k != "scene" && k != "comment" && k != "generated")
      throw ContentError(file + ": unknown key '" + std::string(k) + "'");
  }
  if (const JVal* g = member(j, "generated"); g && !g->IsString())
    throw ContentError(file + ": 'generated' names the script that writes the file");
  ContentReader reader(*this, *pc);
  ContentReader::Expansion ex;
  const Loc top{nullptr, "objects", -1, {}, false, nullptr, {}};
  for (rj::SizeType i = 0; i < objs->Size(); ++i) reader.checkNode((*objs)[i], file, top.child("", i), ex, 1);
  auto d = std::make_shared<SceneDesc>();
  d->name = name;
  d->file = file;
  d->parsed = std::move(pc);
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
      // Parsing and checking are one step in code; the stage count keeps
      // the progress honest about the work left.
      a.desc_ = parseScene(a.scene_, a.desc_->file, std::move(a.desc_->text));
      a.progress_ = 0.6f;
      break;
    case 2: {
      // The objects are built (detached, nothing runs yet) before the scene
      // may replace the current one; the parsed documents go with the build.
      a.built_ = build(*a.desc_);
      a.desc_.reset();
      a.progress_ = 0.9f;
      break;
    }
    default: break;
  }
  ++a.stage_;
}

void ContentLibrary::buildDeferred(Object& o) const {
  if (o.deferredPrefab().empty()) return;
  const std::string prefab = o.deferredPrefab();
  const uint8_t keys = o.deferredKeysForLoad();
  ParsedContent pc;
  const ParsedPrefab* p = nullptr;
  {
    ContentReader reader(*this, pc);
    ContentReader::Expansion ex;
    int depth = 1;
    for (const Object* up = o.parent(); up; up = up->parent()) ++depth;
    const std::string where = o.path();
    p = &reader.usePrefab(prefab, "prefabs/" + prefab + ".json", Loc{nullptr, "", -1, {}, false, &where, {}}, ex, depth);
  }
  // What the instance set itself stays; the prefab root fills in the rest.
  const std::string name = o.name;
  const std::string tag = o.tag();
  const Vec3 pos = o.localPosition(), scale = o.localScale();
  const Quat rot = o.localRotation();
  const bool wasSelf = o.activeSelf();
  // Built while switched off (nothing of it runs yet), then switched to its
  // active flag, which runs the lifecycle like any activation.
  o.setActiveForLoad(false);
  BuildCtx ctx(rt_, rt_.roots());
  ContentBuilder builder(*this, pc, ctx);
  builder.into = &o;
  auto restore = [&] {
    o.name = name;
    if (keys & kSetTag) o.setTag(tag);
    if (keys & kSetPosition) o.setLocalPosition(pos);
    if (keys & kSetRotation) o.setLocalRotation(rot);
    if (keys & kSetScale) o.setLocalScale(scale);
  };
  try {
    builder.one(p->parsed->doc, p->parsed->file, Loc{}, nullptr, nullptr, true);
    restore();
    resolvePending(ctx);
  } catch (...) {
    o.discardContentsForLoad();
    o.setTag(tag);
    o.setLocalPosition(pos);
    o.setLocalRotation(rot);
    o.setLocalScale(scale);
    o.name = name;
    o.setActiveForLoad(wasSelf);
    throw;
  }
  o.clearDeferredForLoad();
  o.setActive((keys & kSetActive) ? wasSelf : builder.intoActive);
}

Object& ContentLibrary::instantiateDeferred(const Object& tmpl) const {
  Object& copy = rt_.instantiate(tmpl);
  if (copy.deferredPrefab().empty()) return copy;
  const uint8_t keys = copy.deferredKeysForLoad();
  try {
    buildDeferred(copy);
  } catch (...) {
    rt_.destroy(copy);
    throw;
  }
  // A pose the instance left to its prefab is the prefab root's, under the
  // template's parent.
  if (const Object* up = tmpl.parent()) {
    if (!(keys & kSetPosition)) copy.setPosition(up->transformPoint(copy.localPosition()));
    if (!(keys & kSetRotation)) copy.setRotation(up->rotation() * copy.localRotation());
  }
  return copy;
}

std::vector<std::unique_ptr<Object>> ContentLibrary::build(const SceneDesc& desc) const {
  std::vector<std::unique_ptr<Object>> roots;
  if (!desc.parsed || !desc.parsed->scene) throw ContentError(desc.file + ": the scene was not read");
  const ParsedFile& scene = *desc.parsed->scene;
  const JVal& objs = *member(scene.doc, "objects");
  BuildCtx ctx(rt_, roots);
  ctx.settled = true;
  ContentBuilder builder(*this, *desc.parsed, ctx);
  roots.reserve(objs.Size());
  const Loc top{nullptr, "objects", -1, {}, false, nullptr, {}};
  for (rj::SizeType i = 0; i < objs.Size(); ++i) builder.node(objs[i], scene.file, top.child("", i), nullptr, &roots);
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
          // Built on its own, as one instance would be.
          ParsedContent pc;
          ContentReader reader(*this, pc);
          ContentReader::Expansion ex;
          const ParsedPrefab& pp = reader.usePrefab(p.stem().string(), f, Loc{}, ex, 1);
          std::vector<std::unique_ptr<Object>> roots;
          BuildCtx ctx(rt_, roots);
          ContentBuilder builder(*this, pc, ctx);
          builder.one(pp.parsed->doc, pp.parsed->file, Loc{}, nullptr, &roots, true);
          resolvePending(ctx);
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
