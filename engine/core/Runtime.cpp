/*
 * Runs the game world frame by frame: it owns the tree of objects, calls their components'
 * callbacks, resumes coroutines, fires delayed calls and swaps scenes. Live objects are filed in
 * lists by tag and by class for quick lookup, and active components hold slots in the update
 * lists. Callbacks run inside guard(), which turns a thrown std::exception into a log line. As
 * that code may change the scene while a list is being walked, the update, call and routine lists
 * only mark or null an entry, and compact() removes it later. Destroyed objects wait in the
 * graveyard for the same reason.
 */
#include "engine/core/Runtime.h"

#include <algorithm>
#include <filesystem>
#include <unordered_map>

#include "engine/core/Console.h"
#include "engine/core/Content.h"
#include "engine/core/PrefStore.h"

namespace eng {

namespace {
// Slack for comparing clocks that are sums of many small steps. Ten additions of 0.1 give
// 0.9999999999999999, which must still count as having reached 1.0.
constexpr double kEps = 1e-6;
}

// One delayed call. The entries are held by unique_ptr, so a Call keeps its address when a running
// call schedules more and calls_ grows.
struct Runtime::Call {
  Component* owner;
  std::shared_ptr<LifeToken> life;
  // The owner's life flag, which can still be read after the owner's memory is gone; owner itself
  // may only be used while this says alive.
  double due;
  TimeKind kind;
  std::function<void()> fn;
  std::string name;
  // Set when the call is run or cancelled. The entry stays in calls_ until compact(), so the
  // indexes runCalls() walks by do not shift.
  bool done = false;
};

// One started coroutine. The entry owns the coroutine frame behind h, so whoever destroys the
// frame must also clear h, or it would be destroyed twice.
struct Runtime::RoutineEntry {
  Routine::Handle h;
  Component* owner;
  std::shared_ptr<LifeToken> life;
  std::string name;
  WaitKind kind = WaitKind::None;
  double due = 0;
  // Frame number of the last suspension; runRoutines() resumes the routine only in a later frame.
  uint64_t frameSuspended = 0;
  bool dead = false;
  // True while the coroutine is executing. Its frame must not be destroyed then, so stopRoutines()
  // only sets dead and resumeRoutine() does the freeing after control comes back.
  bool running = false;
};

Runtime::Runtime(RuntimeConfig cfg, std::unique_ptr<Platform> platform, std::unique_ptr<PrefStore> prefs)
    : cfg_(std::move(cfg)), platform_(std::move(platform)), prefs_(std::move(prefs)) {
  // A store passed in is used as it is. Otherwise one is opened in dataDir, or in memory when no
  // dataDir is set, so that nothing is left on disk.
  if (!prefs_) {
    std::string path = ":memory:";
    if (!cfg_.dataDir.empty()) path = (std::filesystem::path(cfg_.dataDir) / "prefs.sqlite").string();
    prefs_ = std::make_unique<PrefStore>(path, &log_);
  }
  content_ = std::make_unique<ContentLibrary>(*this, cfg_.contentDir);
  sceneNames_ = content_->sceneIndex();
  console_ = std::make_unique<Console>(*this);
}

Runtime::~Runtime() {
  // Tear the scene down while the systems still exist.
  std::vector<Object*> all;
  // destroy() takes each object out of roots_, so the loop below needs its own list. A root that
  // another's callback destroyed meanwhile is still in the graveyard, and destroying it again
  // returns at once.
  for (auto& r : roots_) all.push_back(r.get());
  for (Object* o : all) destroy(*o);
  for (auto& r : routines_)
    if (r->h) r->h.destroy();
  routines_.clear();
  calls_.clear();
  // Objects are freed before the systems, so that destructors run while the systems are there.
  graveyard_.clear();
  systems_.clear();
  // Comes last so that values set by onDestroy callbacks are folded in too.
  if (prefs_) prefs_->checkpoint();
}

// ---------------------------------------------------------------- objects

Object& Runtime::createObject(const std::string& name, Object* parent) {
  auto o = std::make_unique<Object>(*this, name);
  Object& ref = *o;
  // The object becomes the parent's last child. It is attached before the hierarchy change is
  // collected, because whether it is active depends on its parents.
  if (parent) {
    bool was = false;
    parent->attachChild(std::move(o), parent->childCount());
    ref.collectHierarchyChange(was);
  } else {
    attachRoot(std::move(o));
    ref.collectHierarchyChange(false);
  }
  return ref;
}

// Takes ownership and appends. The order of roots_ is part of the scene order that find() and the
// tag lookups follow.
void Runtime::attachRoot(std::unique_ptr<Object> o) {
  sceneChanged();
  o->parent_ = nullptr;
  o->rooted_ = true;
  roots_.push_back(std::move(o));
}

// Hands ownership back to the caller, or null when o is not a root. The other roots keep their
// order.
std::unique_ptr<Object> Runtime::detachRoot(Object* o) {
  for (auto it = roots_.begin(); it != roots_.end(); ++it) {
    if (it->get() == o) {
      // Moved out before the erase, which would otherwise delete the object.
      auto p = std::move(*it);
      roots_.erase(it);
      p->rooted_ = false;
      return p;
    }
  }
  return nullptr;
}

// Keeps a destroyed object in memory until compact(), because callers further up the stack may
// still hold references to it. Null is ignored.
void Runtime::retire(std::unique_ptr<Object> o) {
  if (o) graveyard_.push_back(std::move(o));
}

// Works from the leaves up, so a parent's onDestroy runs after those of its children. It only
// marks things dead; the memory goes with the whole tree once destroy() has retired it.
void Runtime::destroyTree(Object& o) {
  for (auto& ch : o.children_) destroyTree(*ch);
  // Leaves the index before the callbacks, so that an onDestroy looking up a tag or class does not
  // find this object.
  unfileObject(o);
  for (auto& c : o.components_) {
    // A component destroyed on its own earlier this frame is still in the list and has had its
    // onDestroy.
    if (c->destroyed()) continue;
    if (c->awoken_) guard(c.get(), "OnDestroy", [&c] { c->onDestroy(); });
    // After onDestroy, so that calls and routines started by that callback are stopped as well.
    // markDead() follows, which keeps references to the component alive during its own onDestroy.
    cancelCalls(*c);
    stopRoutines(*c);
    c->markDead();
  }
  o.markDead();
}

void Runtime::destroy(Object& o) {
  if (o.destroyed()) return;
  sceneChanged();
  // Deactivate first so that onDisable (and trigger exits) run.
  if (o.activeInHierarchy()) {
    bool was = true;
    o.activeSelf_ = false;
    o.collectHierarchyChange(was);
  }
  destroyTree(o);
  // The owner is either the parent or roots_; detaching yields the ownership that retire() then
  // holds.
  std::unique_ptr<Object> owned = o.parent_ ? o.parent_->detachChild(&o) : detachRoot(&o);
  retire(std::move(owned));
}

void Runtime::destroy(Component& c) {
  if (c.destroyed()) return;
  // Gives onDisable before onDestroy, the same order as for a whole object.
  if (c.active_) componentDeactivated(c);
  if (c.awoken_) guard(&c, "OnDestroy", [&c] { c.onDestroy(); });
  cancelCalls(c);
  // Needed here although the component was deactivated above: componentDeactivated() leaves
  // routines running while the object is still active.
  stopRoutines(c);
  unfileComponent(c);
  c.markDead();
  // The component stays in its object's list until the end of the frame.
  listsDirty_ = true;
  withDeadComponents_.push_back(&c.object());
}

void Runtime::dontDestroyOnLoad(Object& o) {
  // unloadScene() looks at survive_ on roots only, so a child has to become a root first or it
  // would go with its parent.
  if (o.parent_) o.setParent(nullptr, true);
  o.survive_ = true;
}

// Copies a tree in two passes. The first makes all objects and components and records which copy
// belongs to which original; the second copies the fields. One pass would not do, since a field
// may point at an object that is copied later.
Object& Runtime::instantiate(const Object& tmpl, Object* parent) {
  std::unordered_map<const Object*, Object*> objMap;
  std::unordered_map<const Component*, Component*> compMap;
  std::vector<std::pair<const Component*, Component*>> pairs;
  std::function<std::unique_ptr<Object>(const Object&)> copyTree = [&](const Object& src) {
    auto dst = std::make_unique<Object>(*this, src.name);
    dst->setTag(src.tag());
    dst->activeSelf_ = src.activeSelf_;
    dst->localPos_ = src.localPos_;
    dst->localRot_ = src.localRot_;
    dst->localScale_ = src.localScale_;
    dst->deferredKeys_ = src.deferredKeys_;
    dst->deferredPrefab_ = src.deferredPrefab_;
    objMap[&src] = dst.get();
    for (auto& c : src.components_) {
      if (c->destroyed()) continue;
      const TypeInfo* t = types_.of(*c);
      // Only registered classes that can be created are copied. Others are left out with a log
      // line, and the rest of the object is still made.
      if (!t || !t->create) {
        log_.write("Instantiate: cannot copy component " + c->typeName() + " of " + src.path());
        continue;
      }
      auto nc = t->create();
      nc->object_ = dst.get();
      nc->enabled_ = c->enabled_;
      compMap[c.get()] = nc.get();
      pairs.push_back({c.get(), nc.get()});
      dst->components_.push_back(std::move(nc));
    }
    for (auto& ch : src.children_) {
      if (ch->destroyed()) continue;
      auto k = copyTree(*ch);
      dst->attachChild(std::move(k), dst->children_.size());
    }
    return dst;
  };
  auto root = copyTree(tmpl);
  // Only the root is renamed: a template "Door" with a child "Handle" becomes "Door(Clone)" with a
  // child "Handle".
  root->name = tmpl.name + "(Clone)";
  RefRemap remap;
  // References inside the template move to the copy, others stay. With a template A holding B, a
  // field that points at B gets the new B, while one that points at an outside C still points at
  // C. Null is not in the map and stays null.
  remap.object = [&](Object* o) -> Object* {
    auto it = objMap.find(o);
    return it == objMap.end() ? o : it->second;
  };
  remap.component = [&](Component* c) -> Component* {
    auto it = compMap.find(c);
    return it == compMap.end() ? c : it->second;
  };
  for (auto& [src, dst] : pairs) {
    const TypeInfo* t = types_.of(*src);
    for (auto& f : t->fields) f.copy(*src, *dst, remap);
  }
  Object& ref = *root;
  // The local values were copied as they stood under the template's parent. Setting position and
  // rotation again after attaching keeps the copy where the template is, even under another
  // parent.
  Vec3 wp = tmpl.position();
  Quat wr = tmpl.rotation();
  if (parent) parent->attachChild(std::move(root), parent->childCount());
  else attachRoot(std::move(root));
  ref.setPosition(wp);
  ref.setRotation(wr);
  // Done last, so that the callbacks of the copy find its fields, parent and position already set.
  ref.collectHierarchyChange(false);
  return ref;
}

// Visits parents before children, in list order, and includes inactive objects. The lists are
// walked in place, so fn must not attach or detach objects.
void Runtime::forEachObject(const std::function<void(Object&)>& fn) const {
  std::function<void(Object&)> walk = [&](Object& o) {
    fn(o);
    for (auto& c : o.children_) walk(*c);
  };
  for (auto& r : roots_) walk(*r);
}

namespace {
// An inactive object ends the search of its whole subtree, since nothing below it can be active.
Object* findIn(Object& o, std::string_view name) {
  if (!o.activeInHierarchy()) return nullptr;
  if (o.name == name) return &o;
  for (auto& c : o.children()) {
    if (Object* f = findIn(*c, name)) return f;
  }
  return nullptr;
}
Object* findTagIn(Object& o, std::string_view tag) {
  if (!o.activeInHierarchy()) return nullptr;
  if (o.tag() == tag) return &o;
  for (auto& c : o.children())
    if (Object* f = findTagIn(*c, tag)) return f;
  return nullptr;
}
}  // namespace

Object* Runtime::find(std::string_view name) const {
  // A name with a slash is a path. The path may lead to an inactive object, so the result is
  // tested to match the plain search, which finds active ones only.
  if (name.find('/') != std::string_view::npos) {
    Object* o = resolveObjectPath(const_cast<Runtime&>(*this), std::string(name));
    return o && o->activeInHierarchy() ? o : nullptr;
  }
  for (auto& r : roots_)
    if (Object* f = findIn(*r, name)) return f;
  return nullptr;
}

namespace {
// Objects with this tag are not kept in a tag list; lookups for it walk the scene instead.
constexpr std::string_view kUntagged = "Untagged";
// More live objects of one tag than this are listed by a walk of the scene:
// putting them in scene order one by one would cost more.
constexpr size_t kMaxSorted = 32;

int depthOf(const Object* o) {
  int d = 0;
  for (; o->parent(); o = o->parent()) ++d;
  return d;
}
}  // namespace

// Tells whether a walk of the scene meets a before b. Both are lifted to the same depth and then
// climbed together until they share a parent. For A/B/C and A/D, C is lifted to B, and B and D are
// then compared by their place among A's children.
bool Runtime::sceneOrderBefore(const Object& a, const Object& b) const {
  // An object is not before itself; std::sort needs this strict order.
  if (&a == &b) return false;
  const Object* x = &a;
  const Object* y = &b;
  int dx = depthOf(x), dy = depthOf(y);
  for (; dx > dy; --dx) x = x->parent();
  for (; dy > dx; --dy) y = y->parent();
  if (x == y) return x == &a;  // one holds the other: the holder comes first
  while (x->parent() != y->parent()) x = x->parent(), y = y->parent();
  // Siblings (or roots): whichever comes first in their list.
  auto first = [x, y](const std::vector<std::unique_ptr<Object>>& list) {
    for (auto& o : list) {
      if (o.get() == x) return true;
      if (o.get() == y) return false;
    }
    return false;
  };
  // Two roots share the null parent, so their order is that of roots_.
  return x->parent() ? first(x->parent()->children()) : first(roots_);
}

Object* Runtime::findWithTag(std::string_view tag) const {
  if (tag == kUntagged) {
    for (auto& r : roots_)
      if (Object* f = findTagIn(*r, tag)) return f;
    return nullptr;
  }
  auto it = tagLists_.find(tag);
  if (it == tagLists_.end()) return nullptr;
  Object* best = nullptr;
  // The list is in no useful order, because retag() fills a gap with the last entry. One pass that
  // keeps the earliest is cheaper than sorting.
  for (Object* o : it->second)
    if (liveInScene(*o) && (!best || sceneOrderBefore(*o, *best))) best = o;
  return best;
}

std::vector<Object*> Runtime::findAllWithTag(std::string_view tag) const {
  std::vector<Object*> out;
  auto it = tag == kUntagged ? tagLists_.end() : tagLists_.find(tag);
  if (tag != kUntagged) {
    if (it == tagLists_.end()) return out;
    for (Object* o : it->second)
      if (liveInScene(*o)) out.push_back(o);
    // With 32 matches the list is sorted by comparing positions; with 33 it is thrown away and the
    // walk below collects the same objects already in order.
    if (out.size() <= kMaxSorted) {
      std::sort(out.begin(), out.end(), [this](Object* a, Object* b) { return sceneOrderBefore(*a, *b); });
      return out;
    }
    out.clear();
  }
  forEachObject([&](Object& o) {
    if (o.tag() == tag && o.activeInHierarchy()) out.push_back(&o);
  });
  return out;
}

// Finds the earliest live component whose class passes the test. memo keeps the answer per class
// list: -1 not asked, 0 no, 1 yes. It holds nothing about the question, so a memo may be reused
// only with the same test and arg.
Component* Runtime::firstFiled(ClassTest test, const void* arg, std::vector<int8_t>* memo) const {
  // Scene order of their objects; on one object, the order of its components.
  auto before = [this](const Component& a, const Component& b) {
    if (&a.object() != &b.object()) return sceneOrderBefore(a.object(), b.object());
    for (auto& k : a.object().components()) {
      if (k.get() == &a) return true;
      if (k.get() == &b) return false;
    }
    return false;
  };
  // Classes first seen since the last call get -1. Older answers stay valid because class lists
  // are only ever appended.
  if (memo && memo->size() < classLists_.size()) memo->resize(classLists_.size(), -1);
  Component* best = nullptr;
  for (size_t i = 0; i < classLists_.size(); ++i) {
    const std::vector<Component*>& live = classLists_[i].live;
    // An empty list has no component to ask, so its memo entry stays as it was.
    if (live.empty()) continue;
    // Every component of a list has the same class: asking one answers for all.
    int8_t wanted = memo ? (*memo)[i] : -1;
    if (wanted < 0) {
      wanted = test(*live.front(), arg) ? 1 : 0;
      if (memo) (*memo)[i] = wanted;
    }
    if (!wanted) continue;
    for (Component* c : live) {
      if (c->destroyed() || !liveInScene(c->object())) continue;
      if (!best || before(*c, *best)) best = c;
    }
  }
  return best;
}

Object* Runtime::findWithComponentType(const TypeInfo* type, std::string_view typeName) const {
  struct Want {
    const TypeInfo* type;
    std::string_view name;
  } want{type, typeName};
  // As Object::getComponentByType matches: the registered class, or an
  // unregistered one by its name.
  ClassTest test = [](const Component& c, const void* arg) {
    const Want& w = *static_cast<const Want*>(arg);
    const TypeInfo* own = c.typeInfo();
    if (w.type && own == w.type) return true;
    return own ? own->name == w.name : w.name == typeid(c).name();
  };
  // No memo is passed, since the answers would hold for this type and name only. want lives on
  // this stack frame and is used during the call alone.
  Component* c = firstFiled(test, &want, nullptr);
  return c ? &c->object() : nullptr;
}

// ---------------------------------------------------------------- the index of live objects

void Runtime::fileComponent(Component& c) {
  // classSlot_ is -1 while the component is not filed, which makes a second filing harmless.
  if (c.classSlot_ >= 0 || c.destroyed()) return;
  if (c.classList_ < 0) {
    const std::type_info* t = &typeid(c);
    // The index is taken from the current size, so a list added just below lands exactly there.
    // The component keeps classList_ when it is unfiled, which saves this lookup the next time.
    auto [it, added] = classListOf_.try_emplace(t, static_cast<int>(classLists_.size()));
    if (added) classLists_.emplace_back();
    c.classList_ = it->second;
  }
  auto& live = classLists_[static_cast<size_t>(c.classList_)].live;
  c.classSlot_ = static_cast<int>(live.size());
  live.push_back(&c);
}

void Runtime::unfileComponent(Component& c) {
  if (c.classSlot_ < 0) return;
  auto& live = classLists_[static_cast<size_t>(c.classList_)].live;
  const auto slot = static_cast<size_t>(c.classSlot_);
  // Fills the gap with the last entry instead of shifting the rest: removing slot 1 of 4 moves the
  // entry from slot 3 to slot 1. If c is itself the last, it is copied onto itself, so its slot
  // may be reset only at the end.
  live[slot] = live.back();
  live[slot]->classSlot_ = static_cast<int>(slot);
  live.pop_back();
  c.classSlot_ = -1;
}

void Runtime::fileObject(Object& o) {
  // Also when filed already: components may have joined it while it was
  // switched off.
  if (o.destroyed()) return;
  o.filed_ = true;
  retag(o);
  for (auto& c : o.components_) fileComponent(*c);
}

void Runtime::unfileObject(Object& o) {
  if (!o.filed_) return;
  // Cleared before retag(), which reads it to decide that the object belongs in no tag list.
  o.filed_ = false;
  retag(o);
  for (auto& c : o.components_) unfileComponent(*c);
}

// Brings the tag index in line with filed_ and tag_, so it has to be called after either changes.
// It does nothing to the lists when the object is already in the right one.
void Runtime::retag(Object& o) {
  sceneChanged();
  std::vector<Object*>* want = nullptr;
  if (o.filed_ && o.tag_ != kUntagged) {
    auto it = tagLists_.find(o.tag_);
    // Objects keep a pointer to their list in tagLists_, so a list that runs empty is left in
    // place and used again.
    if (it == tagLists_.end()) it = tagLists_.emplace(o.tag_, std::vector<Object*>{}).first;
    want = &it->second;
  }
  if (o.tagList_ == want) return;
  if (std::vector<Object*>* old = o.tagList_) {
    const auto slot = static_cast<size_t>(o.tagSlot_);
    (*old)[slot] = old->back();
    (*old)[slot]->tagSlot_ = static_cast<int>(slot);
    old->pop_back();
  }
  o.tagList_ = want;
  o.tagSlot_ = -1;
  if (want) {
    o.tagSlot_ = static_cast<int>(want->size());
    want->push_back(&o);
  }
}

// Tests only the object's own switch, not its parents; the caller must know that everything above
// it is active.
void Runtime::fileSubtree(Object& o) {
  if (!o.activeSelf_ || o.destroyed()) return;  // the subtree is inactive
  fileObject(o);
  for (auto& c : o.children_) fileSubtree(*c);
}

void Runtime::unfileSubtree(Object& o) {
  if (!o.activeInHierarchy()) unfileObject(o);
  // A child that is switched off and not filed has nothing filed below it, so its subtree is
  // skipped.
  for (auto& c : o.children_)
    if (c->activeSelf_ || c->filed_) unfileSubtree(*c);
}

// Takes out the whole subtree whether it is active or not. The components are also unfiled one by
// one, because unfileObject() returns early for an object that is not filed itself.
void Runtime::forgetSubtree(Object& o) {
  for (auto& c : o.children_) forgetSubtree(*c);
  unfileObject(o);
  for (auto& c : o.components_) unfileComponent(*c);
}

// ---------------------------------------------------------------- lifecycle

void Runtime::componentActivated(Component& c) {
  if (c.active_ || c.destroyed()) return;
  c.active_ = true;
  // The slot lets componentDeactivated() find the entry without a search. A component that joins
  // while frame() walks the list lies beyond the count taken there and waits for the next pass.
  if (c.flags_.update) {
    c.updateSlot_ = static_cast<int>(updates_.size());
    updates_.push_back(&c);
  }
  if (c.flags_.fixedUpdate) {
    c.fixedSlot_ = static_cast<int>(fixedUpdates_.size());
    fixedUpdates_.push_back(&c);
  }
  if (c.flags_.lateUpdate) {
    c.lateSlot_ = static_cast<int>(lateUpdates_.size());
    lateUpdates_.push_back(&c);
  }
  // start() runs once in a component's life. startQueued_ keeps one that is switched off and on
  // again before its start from being queued twice.
  if (!c.started_ && !c.startQueued_) {
    c.startQueued_ = true;
    startQueue_.push_back(&c);
  }
  guard(&c, "OnEnable", [&c] { c.onEnable(); });
}

void Runtime::componentDeactivated(Component& c) {
  if (!c.active_) return;
  c.active_ = false;
  auto drop = [this](std::vector<Component*>& list, int& slot) {
    // The entry is nulled, not erased, since frame() may be walking this list by index. compact()
    // closes the gaps.
    if (slot >= 0 && slot < static_cast<int>(list.size())) list[static_cast<size_t>(slot)] = nullptr;
    slot = -1;
    listsDirty_ = true;
  };
  drop(updates_, c.updateSlot_);
  drop(fixedUpdates_, c.fixedSlot_);
  drop(lateUpdates_, c.lateSlot_);
  guard(&c, "OnDisable", [&c] { c.onDisable(); });
  // Routines stop with their object, not with their component.
  if (!c.object().activeInHierarchy() || c.object().destroyed()) stopRoutines(c);
}

void Runtime::runStarts() {
  // Components activated by a start() also start in this frame, before any update.
  while (!startQueue_.empty()) {
    std::vector<Component*> q;
    // The queue is swapped out so that a start() can activate components without disturbing the
    // loop; the outer loop then takes the new ones.
    q.swap(startQueue_);
    for (Component* c : q) {
      if (c == nullptr) continue;
      // Cleared even if the component is skipped below. One that is inactive now is then queued
      // again when it is next activated.
      c->startQueued_ = false;
      if (c->destroyed() || c->started_ || !c->active_) continue;
      // Set before the call, so a start() that throws is not repeated and the component still gets
      // its updates.
      c->started_ = true;
      guard(c, "Start", [c] { c->start(); });
    }
  }
}

// Frees what the frame left behind. It must not run while one of these lists is being walked, and
// raw pointers to dead components are dropped before the memory they point at.
void Runtime::compact() {
  // The start queue may point at destroyed components whose memory goes below.
  for (auto& c : startQueue_)
    if (c && c->destroyed()) c = nullptr;
  if (listsDirty_) {
    // Closes the gaps, keeps the order and rewrites the slots: [A, null, B, null, C] becomes [A,
    // B, C], with B moving from slot 2 to 1 and C from 4 to 2.
    auto squeeze = [](std::vector<Component*>& list, int Component::*slot) {
      size_t w = 0;
      for (size_t r = 0; r < list.size(); ++r) {
        if (!list[r]) continue;
        list[w] = list[r];
        list[w]->*slot = static_cast<int>(w);
        ++w;
      }
      list.resize(w);
    };
    squeeze(updates_, &Component::updateSlot_);
    squeeze(fixedUpdates_, &Component::fixedSlot_);
    squeeze(lateUpdates_, &Component::lateSlot_);
    listsDirty_ = false;
  }
  // Components destroyed on their own leave their objects' lists (those of
  // destroyed objects go with the object below). The objects are still in
  // memory: nothing is freed before the graveyard is cleared.
  for (Object* o : withDeadComponents_) {
    auto& cs = o->components_;
    cs.erase(std::remove_if(cs.begin(), cs.end(), [](auto& c) { return c->destroyed(); }), cs.end());
  }
  withDeadComponents_.clear();
  // Remove finished calls and routines.
  calls_.erase(std::remove_if(calls_.begin(), calls_.end(), [](auto& c) { return c->done; }), calls_.end());
  // A stopped routine that is still executing keeps its entry, which resumeRoutine() uses once the
  // coroutine gives control back.
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](auto& r) { return r->dead && !r->running; }),
                  routines_.end());
  graveyard_.clear();
}

// ---------------------------------------------------------------- scheduler

void Runtime::scheduleCall(Component& owner, double seconds, TimeKind kind, std::function<void()> fn, std::string name) {
  auto c = std::make_unique<Call>();
  c->owner = &owner;
  c->life = owner.lifeToken();
  c->kind = kind;
  // The due time is fixed on the chosen clock. Two seconds asked for at game time 10 fall due at
  // 12, which takes four real seconds at time scale 0.5.
  c->due = (kind == TimeKind::Game ? gameTime_ : realTime_) + seconds;
  c->fn = std::move(fn);
  c->name = std::move(name);
  calls_.push_back(std::move(c));
}

// Only marks the calls, since it can be reached from a call that runCalls() is running.
void Runtime::cancelCalls(const Component& owner) {
  for (auto& c : calls_)
    if (c->owner == &owner) c->done = true;
}

void Runtime::runCalls() {
  // Calls scheduled by a running call come after this count and wait for the next frame, even with
  // a delay of 0; otherwise a call that reschedules itself could loop here for good.
  size_t n = calls_.size();
  for (size_t i = 0; i < n; ++i) {
    Call* c = calls_[i].get();
    if (c->done) continue;
    if (!c->life->alive) {
      c->done = true;
      continue;
    }
    double now = c->kind == TimeKind::Game ? gameTime_ : realTime_;
    if (now + kEps < c->due) continue;
    // Marked before it runs, so it fires once even if it throws. The function is moved out, so its
    // captures are released right after the call.
    c->done = true;
    auto fn = std::move(c->fn);
    guard(c->owner, c->name.c_str(), fn);
  }
}

void Runtime::startRoutine(Component& owner, Routine r, std::string name) {
  if (!r.valid()) return;
  // A routine stops when its object goes inactive, so one started on an
  // inactive (or destroyed) object would never be stopped by that: refuse it.
  if (owner.destroyed() || !owner.object().activeInHierarchy()) {
    log_.write(owner.typeName() + "." + name + ": not started, " + owner.object().path() + " is inactive");
    return;  // r's coroutine frame is freed with r
  }
  auto e = std::make_unique<RoutineEntry>();
  // From here the entry, not r, has to destroy the coroutine frame.
  e->h = r.release();
  e->owner = &owner;
  e->life = owner.lifeToken();
  e->name = std::move(name);
  RoutineEntry& ref = *e;
  routines_.push_back(std::move(e));
  // The first step may start further routines and make routines_ grow; ref stays valid because the
  // entry itself is on the heap.
  resumeRoutine(ref);
}

// Runs the coroutine to its next wait or its end, then either frees it or notes when to go on.
void Runtime::resumeRoutine(RoutineEntry& r) {
  r.running = true;
  // The awaiter fills this in on suspension. Left at None, the routine simply goes on in the next
  // frame.
  r.h.promise().wait = WaitKind::None;
  r.h.resume();
  r.running = false;
  // The promise can still be read after the coroutine has finished, because final_suspend()
  // suspends and leaves the frame to be destroyed here.
  auto& p = r.h.promise();
  if (p.error) {
    auto err = p.error;
    p.error = nullptr;
    // The promise has caught the exception; rethrowing it inside guard() logs it like that of any
    // other callback.
    guard(r.owner, r.name.c_str(), [err] { std::rethrow_exception(err); });
    r.dead = true;
  }
  // dead may have been set during the step, when the routine stopped its own component or object.
  if (r.h.done() || r.dead) {
    r.dead = true;
    r.h.destroy();
    r.h = {};
    return;
  }
  r.kind = p.wait;
  r.frameSuspended = frame_;
  // Counted from the clock at suspension: a wait of 0.5 begun at game time 3 is due at 3.5.
  if (r.kind == WaitKind::GameSeconds) r.due = gameTime_ + p.seconds;
  else if (r.kind == WaitKind::RealSeconds) r.due = realTime_ + p.seconds;
}

void Runtime::stopRoutines(const Component& owner) {
  for (auto& r : routines_) {
    if (r->owner != &owner || r->dead) continue;
    r->dead = true;
    if (!r->running && r->h) {
      r->h.destroy();
      r->h = {};
    }
  }
}

void Runtime::runRoutines() {
  size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineEntry* r = routines_[i].get();
    if (r->dead || r->running) continue;
    if (!r->life->alive) {
      r->dead = true;
      r->h.destroy();
      r->h = {};
      continue;
    }
    // A routine takes at most one waited step per frame. One started in this frame's update has
    // had its first step already, so even a wait of 0 seconds goes on in the next frame.
    if (frame_ <= r->frameSuspended) continue;
    bool due = false;
    switch (r->kind) {
      case WaitKind::None:
      case WaitKind::NextFrame: due = true; break;
      case WaitKind::GameSeconds: due = gameTime_ + kEps >= r->due; break;
      case WaitKind::RealSeconds: due = realTime_ + kEps >= r->due; break;
    }
    if (due) resumeRoutine(*r);
  }
}

// ---------------------------------------------------------------- guarded calls

namespace {
// Counts the guarded calls under way, so that a scene change asked for by game
// code outside a frame waits until no game code is on the stack.
struct GuardDepth {
  explicit GuardDepth(int& d) : d(d) { ++d; }
  // A destructor, so the count also goes down when an exception leaves the guarded call.
  ~GuardDepth() { --d; }
  int& d;
};
}  // namespace

// Returns false when fn threw. The log line reads "Type.operation: message", with "Runtime" for
// the type when c is null.
bool Runtime::guard(const Component* c, const char* operation, const std::function<void()>& fn) {
  GuardDepth depth(guardDepth_);
  try {
    fn();
    return true;
  } catch (const std::exception& e) {
    std::string who = c ? c->typeName() : std::string("Runtime");
    log_.write(who + "." + operation + ": " + e.what());
  }
  return false;
}

bool Runtime::guard(const std::string& who, const std::function<void()>& fn) {
  GuardDepth depth(guardDepth_);
  try {
    fn();
    return true;
  } catch (const std::exception& e) {
    log_.write(who + ": " + e.what());
  }
  return false;
}

bool Runtime::callOperation(Component& c, const std::string& op, ArgKind kind, int iarg, const std::string& sarg) {
  const TypeInfo* t = c.typeInfo();
  const OpInfo* o = t ? t->op(op) : nullptr;
  if (!o) {
    log_.write(c.typeName() + "." + op + ": no such operation");
    return false;
  }
  // A caller that gives no argument kind may call any operation, which then receives iarg and sarg
  // as they were passed in.
  if (o->arg != kind && kind != ArgKind::None) {
    log_.write(c.typeName() + "." + op + ": wrong argument");
    return false;
  }
  auto call = o->call;
  return guard(&c, op.c_str(), [&] { call(c, iarg, sarg); });
}

void Runtime::sendContact(Object& target, Object& other, Contact kind) {
  if (target.destroyed()) return;
  // Works on a copy of the active components, because a callback may add or destroy some.
  // Destroyed ones are still in memory and are skipped by the test below.
  std::vector<Component*> cs;
  for (auto& c : target.components_)
    if (c->active_) cs.push_back(c.get());
  for (Component* c : cs) {
    if (c->destroyed() || other.destroyed()) continue;
    switch (kind) {
      case Contact::TriggerEnter: guard(c, "OnTriggerEnter", [&] { c->onTriggerEnter(other); }); break;
      case Contact::TriggerStay: guard(c, "OnTriggerStay", [&] { c->onTriggerStay(other); }); break;
      case Contact::TriggerExit: guard(c, "OnTriggerExit", [&] { c->onTriggerExit(other); }); break;
      case Contact::CollisionEnter: guard(c, "OnCollisionEnter", [&] { c->onCollisionEnter(other); }); break;
    }
  }
}

// ---------------------------------------------------------------- scenes

int Runtime::buildIndex(const std::string& name) const {
  for (size_t i = 0; i < sceneNames_.size(); ++i)
    if (sceneNames_[i] == name) return static_cast<int>(i);
  return -1;
}

void Runtime::loadScene(const std::string& name) {
  // There is one slot, so a second request before the change replaces the first.
  pendingScene_ = name;
  // Outside a frame the change is applied now, unless game code asked for it:
  // then it waits for applyPendingSceneChange() or the end of the next frame,
  // so the caller's object is not freed under it.
  if (!inFrame_ && guardDepth_ == 0) applySceneChange();
}

void Runtime::loadFailed(const std::string& scene, const std::string& error) {
  loadFailure_.scene = scene;
  loadFailure_.error = error;
  // Goes up with each failure, so that the same scene failing twice with the same error can still
  // be told apart.
  ++loadFailure_.count;
}

void Runtime::applyPendingSceneChange() {
  // Only a waiting plain request sets this off; an asynchronous load that is ready is then applied
  // along with it.
  if (!inFrame_ && guardDepth_ == 0 && !pendingScene_.empty()) applySceneChange();
}

void Runtime::loadScene(int index) {
  if (index < 0 || index >= sceneCount()) {
    log_.write("Scene with build index " + std::to_string(index) + " does not exist");
    // With no name to report, the failure is recorded by index: 7 gives "#7".
    loadFailed("#" + std::to_string(index), "no scene with build index " + std::to_string(index));
    return;
  }
  loadScene(sceneNames_[static_cast<size_t>(index)]);
}

// Only queues the load, so a scene that cannot be read shows up later in the returned object. One
// asked for during update() of frame 10 goes through its stages in frames 11, 12 and 13 and can be
// activated at the end of 13.
std::shared_ptr<AsyncLoad> Runtime::loadSceneAsync(const std::string& name) {
  auto a = std::make_shared<AsyncLoad>();
  a->scene_ = name;
  asyncLoads_.push_back(a);
  return a;
}

std::shared_ptr<AsyncLoad> Runtime::loadSceneAsync(int index) {
  if (index < 0 || index >= sceneCount()) {
    // The caller still gets an object rather than null. It is already done, carries the error and
    // is never queued.
    auto a = std::make_shared<AsyncLoad>();
    a->error_ = "no scene with build index " + std::to_string(index);
    a->done_ = true;
    log_.write("Scene with build index " + std::to_string(index) + " does not exist");
    loadFailed("#" + std::to_string(index), a->error_);
    return a;
  }
  return loadSceneAsync(sceneNames_[static_cast<size_t>(index)]);
}

// Advances every asynchronous load by one stage per frame: read the file
// (0.3), parse it (0.6), expand prefabs and check it (0.9). A load held at
// 0.9 waits for its activation switch.
void Runtime::tickAsync() {
  for (auto& a : asyncLoads_) {
    if (a->done_ || a->stage_ >= 3) continue;
    try {
      content_->loadStage(*a);
    } catch (const std::exception& e) {
      a->error_ = e.what();
      a->done_ = true;
      log_.write(std::string("Scene '") + a->scene_ + "' could not be loaded: " + e.what());
      loadFailed(a->scene_, e.what());
    }
  }
}

// Returns an empty string on success and the error text otherwise; recording the failure is left
// to the caller.
std::string Runtime::loadSceneNow(const std::string& name) {
  // Everything that can fail (reading, parsing, building the objects) is done
  // before the current scene goes, so a bad scene file leaves it in place.
  std::vector<std::unique_ptr<Object>> built;
  try {
    auto desc = content_->readScene(name);
    built = content_->build(*desc);
  } catch (const std::exception& e) {
    log_.write(std::string("Scene '") + name + "' could not be loaded: " + e.what());
    return e.what();
  }
  unloadScene();
  // Set before activation, so that callbacks of the new scene see its name.
  sceneName_ = name;
  activateBuilt(std::move(built));
  return {};
}

void Runtime::applySceneChange() {
  // An activated asynchronous load wins over nothing; a plain load request
  // made in the same frame is applied after it.
  std::shared_ptr<AsyncLoad> ready;
  // Takes the first ready load in the order of the requests. Others that are ready stay queued for
  // a later change.
  for (auto& a : asyncLoads_)
    if (!a->done_ && a->stage_ >= 3 && a->allowSceneActivation) {
      ready = a;
      break;
    }
  if (ready) {
    unloadScene();
    sceneName_ = ready->scene_;
    activateBuilt(std::move(ready->built_));
    ready->progress_ = 1.0f;
    ready->done_ = true;
  }
  // Drops the load just activated as well as those that failed.
  asyncLoads_.erase(std::remove_if(asyncLoads_.begin(), asyncLoads_.end(), [](auto& a) { return a->done_; }),
                    asyncLoads_.end());
  if (!pendingScene_.empty()) {
    std::string name;
    // Empties the request before loading, so that a scene change asked for by the new scene's own
    // callbacks is kept for the next time instead of being wiped.
    name.swap(pendingScene_);
    if (std::string err = loadSceneNow(name); !err.empty()) loadFailed(name, err);
  }
}

void Runtime::unloadScene() {
  // Systems hear of it first, while the old objects are all still there.
  for (auto& s : systems_) s->sceneUnloading(*this);
  std::vector<Object*> doomed;
  for (auto& r : roots_)
    if (!r->survive_) doomed.push_back(r.get());
  for (Object* o : doomed) destroy(*o);
  // Within a frame the change comes after that frame's compact(), so the old objects stay in
  // memory until the one at the end of the next frame.
  if (!inFrame_) compact();
  prefs_->checkpoint();
}

// Adds the objects to whatever is loaded; nothing is unloaded and sceneName_ stays.
void Runtime::instantiateScene(const SceneDesc& desc) { activateBuilt(content_->build(desc)); }

void Runtime::activateBuilt(std::vector<std::unique_ptr<Object>> built) {
  std::vector<Object*> order;
  for (auto& o : built) {
    order.push_back(o.get());
    attachRoot(std::move(o));
  }
  // All of them filed first: the lifecycle of one finds the others by tag
  // and class as a walk of the scene would.
  for (Object* o : order) fileSubtree(*o);
  // Callbacks of an earlier object may have destroyed or switched off a later one, hence the test
  // before each.
  for (Object* o : order)
    if (!o->destroyed() && o->activeSelf()) o->collectHierarchyChange(false);
}

// ---------------------------------------------------------------- frame

void Runtime::frame(double realDt) {
  inFrame_ = true;
  ++frame_;
  realDt_ = realDt;
  realTime_ += realDt;
  // Only game time follows timeScale_. At scale 0.5 a real step of 0.02 moves gameTime_ by 0.01
  // and realTime_ by 0.02.
  dt_ = realDt * timeScale_;
  gameTime_ += dt_;
  for (auto& s : systems_) s->frameBegin(*this);
  tickAsync();
  runStarts();

  if (timeScale_ > 0) {
    accumulator_ += dt_;
    int steps = 0;
    // Spends the gathered game time in equal steps: with a fixedStep of 0.02 and 0.05 gathered,
    // two steps run and 0.01 is carried over to the next frame.
    while (accumulator_ + kEps >= cfg_.fixedStep && steps < cfg_.maxStepsPerFrame) {
      size_t n = fixedUpdates_.size();
      for (size_t i = 0; i < n; ++i) {
        Component* c = fixedUpdates_[i];
        if (c && c->started_) guard(c, "FixedUpdate", [c] { c->fixedUpdate(); });
      }
      for (auto& s : systems_) s->fixedStep(*this, cfg_.fixedStep);
      accumulator_ -= cfg_.fixedStep;
      ++steps;
    }
    if (steps == cfg_.maxStepsPerFrame) accumulator_ = 0;  // after a long stall, do not try to catch up
  }

  {
    // The count is taken first and entries are read by index, because an update may append to the
    // list or null an entry. Components not yet started are passed over until runStarts() has
    // reached them.
    size_t n = updates_.size();
    for (size_t i = 0; i < n; ++i) {
      Component* c = updates_[i];
      if (c && c->started_) guard(c, "Update", [c] { c->update(); });
    }
  }
  // Routines and delayed calls run after all updates and before the late updates, which therefore
  // see the results of both.
  runRoutines();
  runCalls();
  {
    size_t n = lateUpdates_.size();
    for (size_t i = 0; i < n; ++i) {
      Component* c = lateUpdates_[i];
      if (c && c->started_) guard(c, "LateUpdate", [c] { c->lateUpdate(); });
    }
  }
  for (auto& s : systems_) s->frameEnd(*this);
  compact();
  // inFrame_ is still true here, so a loadScene() from the new scene's callbacks is only noted and
  // does not start a second change inside this one.
  applySceneChange();
  inFrame_ = false;
  // While minimised the game goes on running and only the drawing is left out.
  if (!platform_->minimised())
    for (auto& s : systems_) s->render(*this);
  input_.endFrame();
  // After the frame is shown: fold a grown write-ahead log into the store and
  // retry saving that failed, so neither stalls a set inside game code.
  prefs_->idle();
}

}  // namespace eng
