// Content files: JSON scenes (content/scenes/NAME.json, build order in
// content/scenes/index.json), prefabs (content/prefabs/NAME.json: templates
// instantiated with overrides) and settings assets (content/assets/NAME.json).
// docs/content.md describes the format. A file with an unknown component,
// unknown field, wrong type or a reference that does not resolve fails with
// one ContentError naming the file, the location and what is wrong.
#pragma once
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng {

class Runtime;
class Object;
class AsyncLoad;

class ContentError : public std::runtime_error {
 public:
  explicit ContentError(const std::string& w) : std::runtime_error(w) {}
};

// A scene read, parsed and expanded (prefabs and repeat blocks resolved),
// ready to be built into objects.
class SceneDesc {
 public:
  std::string name;
  std::string file;
  nlohmann::json objects;  // array of expanded object nodes
  std::string text;        // raw file text (kept between async stages)
};

class ContentLibrary {
 public:
  ContentLibrary(Runtime& rt, std::string dir);
  const std::string& dir() const { return dir_; }
  std::vector<std::string> sceneIndex() const;
  std::string scenePath(const std::string& name) const;

  // Read, parse and expand a scene (throws ContentError).
  std::shared_ptr<SceneDesc> readScene(const std::string& name) const;
  // Parses JSON text already read from `file` and expands it.
  std::shared_ptr<SceneDesc> parseScene(const std::string& name, const std::string& file, const std::string& text) const;
  // Builds detached objects for a scene with references resolved (throws ContentError).
  std::vector<std::unique_ptr<Object>> build(const SceneDesc& desc) const;
  // Builds a deferred prefab instance (a scene node marked "deferred") into
  // its object: components, children and the references inside, then
  // switches it to its active flag, which runs the lifecycle as usual. Does
  // nothing for any other object (throws ContentError, leaving the object as
  // it was).
  void buildDeferred(Object& o) const;
  // One step of an asynchronous load (read 0.3, parse 0.6, expand 0.9).
  void loadStage(AsyncLoad& a) const;

  // A settings asset by name: content/assets/NAME.json (throws ContentError).
  nlohmann::json readAsset(const std::string& name) const;
  bool hasAsset(const std::string& name) const;

  // Checks every scene, prefab and asset file; returns the first error, or
  // an empty string when everything loads.
  std::string checkAll() const;

 private:
  nlohmann::json expandNode(nlohmann::json node, const std::string& file, const std::string& where,
                            std::vector<std::string>& prefabStack) const;
  nlohmann::json expandDeferred(nlohmann::json node, const std::string& file, const std::string& where) const;
  nlohmann::json loadPrefab(const std::string& name, const std::string& file, const std::string& where,
                            std::vector<std::string>& prefabStack) const;
  // Prefabs expanded during one scene read (cleared when it ends).
  using PrefabCache = std::map<std::string, nlohmann::json, std::less<>>;
  struct PrefabCacheScope {
    explicit PrefabCacheScope(PrefabCache& c) : cache(c) { cache.clear(); }
    ~PrefabCacheScope() { cache.clear(); }
    PrefabCache& cache;
  };
  Runtime& rt_;
  std::string dir_;
  mutable PrefabCache prefabCache_;
};

}  // namespace eng
