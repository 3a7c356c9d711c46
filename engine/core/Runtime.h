// The runtime: owns the scene's objects, time, the scheduler of delayed calls
// and routines, scene loading, the type registry, the preference store, the
// log and the console, and runs the frame loop.
//
// Frame order (Runtime::frame):
//   1. platform events and input (done by the caller before frame())
//   2. first frames (start) that are due
//   3. physics steps (fixed game-time step, none at time scale 0), each
//      followed by its contacts
//   4. every-frame calls (update)
//   5. routine steps and delayed calls that are due
//   6. late every-frame calls (cameras)
//   7. end-of-frame work of the systems; destroyed objects are freed; a
//      scene change requested this frame is applied
//   8. render
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Platform.h"
#include "engine/core/System.h"
#include "engine/core/TypeRegistry.h"

namespace eng {

class PrefStore;
class Console;
class SceneDesc;
class ContentLibrary;

// Handle of an asynchronous scene load. Progress rises to exactly 0.9 while
// activation is held back; the scene replaces the old one at the end of the
// frame in which activation is allowed once it reached 0.9.
class AsyncLoad {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  bool allowSceneActivation = true;
  const std::string& scene() const { return scene_; }
  const std::string& error() const { return error_; }

 private:
  friend class Runtime;
  friend class ContentLibrary;
  std::string scene_;
  float progress_ = 0;
  bool done_ = false;
  int stage_ = 0;
  std::string error_;
  std::shared_ptr<SceneDesc> desc_;
  std::vector<std::unique_ptr<Object>> built_;  // built at 0.9, attached on activation
};

struct RuntimeConfig {
  std::string contentDir;  // holds scenes/, prefabs/, and the settings assets
  std::string dataDir;     // per-user folder of the preference and analytics stores
  double fixedStep = 1.0 / 60.0;
  int maxStepsPerFrame = 8;
};

class Runtime {
 public:
  Runtime(RuntimeConfig cfg, std::unique_ptr<Platform> platform, std::unique_ptr<PrefStore> prefs = nullptr);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  const RuntimeConfig& config() const { return cfg_; }
  Log& log() { return log_; }
  TypeRegistry& types() { return types_; }
  PrefStore& prefs() { return *prefs_; }
  Input& input() { return input_; }
  Platform& platform() { return *platform_; }
  Console& console() { return *console_; }
  ContentLibrary& content() { return *content_; }

  // Systems are owned by the runtime and called in the order added.
  template <class S>
  S& addSystem(std::unique_ptr<S> s) {
    S& ref = *s;
    systems_.push_back(std::move(s));
    return ref;
  }
  template <class S>
  S* system() const {
    for (auto& s : systems_)
      if (auto* p = dynamic_cast<S*>(s.get())) return p;
    return nullptr;
  }

  // ---- time
  double timeScale() const { return timeScale_; }
  void setTimeScale(double s) { timeScale_ = s < 0 ? 0 : s; }
  double time() const { return gameTime_; }      // game seconds since start
  double realTime() const { return realTime_; }  // real seconds since start
  double deltaTime() const { return dt_; }       // this frame, game seconds
  double realDeltaTime() const { return realDt_; }
  double fixedDeltaTime() const { return cfg_.fixedStep; }
  uint64_t frameCount() const { return frame_; }

  // ---- objects
  Object& createObject(const std::string& name, Object* parent = nullptr);
  // Destroys the object and its children now (lifecycle runs now; memory is
  // freed at the end of the frame).
  void destroy(Object& o);
  void destroy(Component& c);
  // A copy of tmpl and its children with all components, placed under
  // parent (or as a root) at tmpl's world pose. References inside the copied
  // tree point at the copies.
  Object& instantiate(const Object& tmpl, Object* parent = nullptr);
  void dontDestroyOnLoad(Object& o);
  const std::vector<std::unique_ptr<Object>>& roots() const { return roots_; }
  // Objects active in the hierarchy only.
  Object* find(std::string_view name) const;
  // The searches by tag and by class below answer from the index of live
  // objects (no walk of the scene), in scene order (depth first) as a walk
  // would: the first one met, or all of them in that order.
  Object* findWithTag(std::string_view tag) const;
  std::vector<Object*> findAllWithTag(std::string_view tag) const;
  // The first component of class T (or derived from it) on an object active
  // in the hierarchy, enabled or not; with includeInactive, on any object
  // (a walk of the scene).
  template <class T>
  T* findObjectOfType(bool includeInactive = false) const {
    if (includeInactive) {
      for (auto& r : roots_)
        if (auto* t = r->getComponentInChildren<T>(true)) return t;
      return nullptr;
    }
    Component* c = firstFiled([](const Component& k, const void*) { return dynamic_cast<const T*>(&k) != nullptr; }, nullptr,
                              &classMemo(typeid(T)));
    return c ? dynamic_cast<T*>(c) : nullptr;
  }
  // The first object active in the hierarchy with a component of the
  // registered class `type` (null: a class the registry does not know, then
  // matched by name as Object::getComponentByType does).
  Object* findWithComponentType(const TypeInfo* type, std::string_view typeName) const;
  // Is a met before b in a depth-first walk of the scene? Both in the scene.
  bool sceneOrderBefore(const Object& a, const Object& b) const;
  // Rises whenever an object enters or leaves the scene, is switched on or
  // off, moves to another parent or changes its tag: while it stays the
  // same, a walk of the scene meets the same objects in the same order (as
  // long as no object is renamed; names are set as objects are built).
  uint64_t sceneVersion() const { return sceneVersion_; }
  void sceneChanged() { ++sceneVersion_; }
  // Walks every object (depth first, scene order).
  void forEachObject(const std::function<void(Object&)>& fn) const;

  // ---- scenes
  // Build order comes from content/scenes/index.json.
  int sceneCount() const { return static_cast<int>(sceneNames_.size()); }
  const std::vector<std::string>& sceneNames() const { return sceneNames_; }
  int buildIndex(const std::string& name) const;  // -1 when unknown
  // Applied at the end of the frame; outside a frame at once, except when
  // asked for by game code (a guarded call), which waits for
  // applyPendingSceneChange() (the console calls it after each command).
  void loadScene(const std::string& name);
  void loadScene(int buildIndex);
  std::shared_ptr<AsyncLoad> loadSceneAsync(const std::string& name);
  std::shared_ptr<AsyncLoad> loadSceneAsync(int buildIndex);
  // Loads now (outside a frame: start-up, console, tests). Returns an error text, empty on success.
  std::string loadSceneNow(const std::string& name);
  void applyPendingSceneChange();
  const std::string& sceneName() const { return sceneName_; }
  // The last scene that game code asked for (loadScene, loadSceneAsync) and
  // that failed to load, with why (also in the log); count rises with each
  // failure, so a watcher sees a new one. Failures of loadSceneNow are the
  // caller's to report and are not counted.
  struct LoadFailure {
    std::string scene, error;
    unsigned count = 0;
  };
  const LoadFailure& lastLoadFailure() const { return loadFailure_; }
  int sceneBuildIndex() const { return buildIndex(sceneName_); }

  // ---- frame loop
  void frame(double realDt);
  bool quitRequested() const { return quit_; }
  void requestQuit() { quit_ = true; }

  // ---- guarded calls into game code
  // Runs fn; a MissingObject or other std::exception is logged as
  // "<Class>.<operation>: <what>" and swallowed.
  bool guard(const Component* c, const char* operation, const std::function<void()>& fn);
  bool guard(const std::string& who, const std::function<void()>& fn);
  // Calls a registered operation by name on c (guarded).
  bool callOperation(Component& c, const std::string& op, ArgKind kind, int iarg, const std::string& sarg);

  // ---- contacts, called by the physics system
  enum class Contact { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter };
  void sendContact(Object& target, Object& other, Contact kind);

  // ---- internal, used by Object and Component
  void componentActivated(Component& c);
  void componentDeactivated(Component& c);
  void scheduleCall(Component& owner, double seconds, TimeKind kind, std::function<void()> fn, std::string name);
  void cancelCalls(const Component& owner);
  void startRoutine(Component& owner, Routine r, std::string name);
  void stopRoutines(const Component& owner);
  uint64_t nextId() { return ++lastId_; }
  // The index of live objects. An object is filed (by tag, and each of its
  // components by class) as it becomes active in the scene, before the
  // lifecycle of its subtree runs, and leaves once it and its subtree went
  // inactive or were destroyed. Searches drop what they find filed but not
  // active in the hierarchy, so filing early or leaving late is never seen.
  void fileSubtree(Object& o);
  void unfileSubtree(Object& o);
  void forgetSubtree(Object& o);  // unfiles all of it, whatever its state
  void fileComponent(Component& c);
  void unfileComponent(Component& c);
  void retag(Object& o);
  void attachRoot(std::unique_ptr<Object> o);
  std::unique_ptr<Object> detachRoot(Object* o);
  void retire(std::unique_ptr<Object> o);

  // Builds the objects of a scene description as roots of the current scene.
  void instantiateScene(const SceneDesc& desc);
  // Attaches objects built by the content library as roots and activates them in order.
  void activateBuilt(std::vector<std::unique_ptr<Object>> built);

 private:
  struct Call;
  struct RoutineEntry;
  void runStarts();
  void runCalls();
  void runRoutines();
  void resumeRoutine(RoutineEntry& r);
  void applySceneChange();
  void unloadScene();
  void tickAsync();
  void compact();
  void destroyTree(Object& o);

  RuntimeConfig cfg_;
  Log log_;
  TypeRegistry types_;
  Input input_;
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<PrefStore> prefs_;
  std::unique_ptr<Console> console_;
  std::unique_ptr<ContentLibrary> content_;
  std::vector<std::unique_ptr<System>> systems_;

  std::vector<std::unique_ptr<Object>> roots_;
  std::vector<std::unique_ptr<Object>> graveyard_;
  std::vector<Component*> updates_, fixedUpdates_, lateUpdates_;
  std::vector<Component*> startQueue_;
  std::vector<Object*> withDeadComponents_;  // objects whose components were destroyed this frame
  std::vector<std::unique_ptr<Call>> calls_;
  std::vector<std::unique_ptr<RoutineEntry>> routines_;
  bool listsDirty_ = false;

  double timeScale_ = 1, gameTime_ = 0, realTime_ = 0, dt_ = 0, realDt_ = 0, accumulator_ = 0;
  uint64_t frame_ = 0, lastId_ = 0, sceneVersion_ = 0;
  bool quit_ = false;
  bool inFrame_ = false;
  int guardDepth_ = 0;

  using ClassTest = bool (*)(const Component&, const void* arg);
  // Per class list: is a component of that class one the search wants
  // (-1 not asked yet, 0 no, 1 yes)?
  std::vector<int8_t>& classMemo(const std::type_info& t) const { return classMemo_[std::type_index(t)]; }
  Component* firstFiled(ClassTest test, const void* arg, std::vector<int8_t>* memo) const;
  void fileObject(Object& o);
  void unfileObject(Object& o);
  static bool liveInScene(const Object& o) { return o.activeInHierarchy() && o.inScene(); }

  // Live components by their concrete class (one list a class, never
  // removed), and live tagged objects by tag ("Untagged" ones are not filed).
  struct ClassList {
    std::vector<Component*> live;
  };
  std::vector<ClassList> classLists_;
  std::unordered_map<const std::type_info*, int> classListOf_;
  std::map<std::string, std::vector<Object*>, std::less<>> tagLists_;
  mutable std::unordered_map<std::type_index, std::vector<int8_t>> classMemo_;

  std::vector<std::string> sceneNames_;
  std::string sceneName_;
  std::string pendingScene_;
  LoadFailure loadFailure_;
  void loadFailed(const std::string& scene, const std::string& error);
  std::vector<std::shared_ptr<AsyncLoad>> asyncLoads_;
};

}  // namespace eng
