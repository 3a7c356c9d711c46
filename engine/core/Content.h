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

// What one content file or scene may hold. The game's own content stays far
// below each (JSON nesting 19, object depth 8, prefabs 3 deep, repeats of
// 300, about 17,500 objects in GamePlay); past one, loading fails with a
// ContentError instead of running out of stack or memory. docs/content.md
// lists them.
struct ContentLimits {
  static constexpr int jsonDepth = 256;               // arrays and objects inside one another in one file
  static constexpr int objectDepth = 128;             // levels of children in a scene, prefabs included
  static constexpr int prefabDepth = 32;              // prefabs inside prefabs
  static constexpr long long repeatCount = 100000;    // copies one repeat block makes
  static constexpr long long sceneObjects = 250000;   // objects one scene or prefab expands to
  static constexpr long long fileBytes = 64ll << 20;  // size of one content file
};

// Throws ContentError (naming `file`, line and column) when `text` nests
// arrays and objects deeper than ContentLimits::jsonDepth. Run it before a
// parser sees the text: parsers, copies and printers of JSON values recurse.
// (Scene and prefab files are held to the same limit, with the same message,
// by their parse itself.)
void checkJsonNesting(const std::string& text, const std::string& file);
// Parses `text` as a scene or prefab file is parsed when it loads and frees
// the document (throws ContentError as a load would): the part of a load
// before anything is checked or built, for measuring it. The text is the
// parse's own, as a load's is (a scene's text may be parsed in place).
void parseContentOnly(std::string text, const std::string& file);
// Reads a content file: a regular file (a FIFO, device or folder is refused
// without blocking), at most ContentLimits::fileBytes (throws ContentError).
std::string readContentFile(const std::string& path);

// The parsed documents of one scene read: the scene file and each prefab it
// places, parsed once (every instance of a prefab is built from the same
// parsed prefab) and freed together with the SceneDesc. Defined in Content.cpp.
struct ParsedContent;

// A scene read, parsed and checked (prefabs found, limits held), ready to be
// built into objects.
class SceneDesc {
 public:
  std::string name;
  std::string file;
  std::string text;                             // raw file text (kept between async stages)
  std::shared_ptr<const ParsedContent> parsed;  // set by ContentLibrary::parseScene
};

class ContentLibrary {
 public:
  ContentLibrary(Runtime& rt, std::string dir);
  const std::string& dir() const { return dir_; }
  // The build order from scenes/index.json; empty (with a log line) when it
  // is missing or bad.
  std::vector<std::string> sceneIndex() const;
  std::string scenePath(const std::string& name) const;

  // Read, parse and check a scene (throws ContentError).
  std::shared_ptr<SceneDesc> readScene(const std::string& name) const;
  // Parses JSON text already read from `file` and checks it (the text goes
  // with the parsed document: it may be parsed in place).
  std::shared_ptr<SceneDesc> parseScene(const std::string& name, const std::string& file, std::string text) const;
  // Builds detached objects for a scene with references resolved (throws ContentError).
  std::vector<std::unique_ptr<Object>> build(const SceneDesc& desc) const;
  // Builds a deferred prefab instance (a scene node marked "deferred") into
  // its object: components, children and the references inside, then
  // switches it to its active flag, which runs the lifecycle as usual. Does
  // nothing for any other object (throws ContentError, leaving the object as
  // it was).
  void buildDeferred(Object& o) const;
  // A copy of `tmpl` (Runtime::instantiate, placed at its world pose). When
  // `tmpl` is a deferred instance not yet built, the copy is built in its
  // place and ends as a copy of the built template would (at the world pose
  // the built template would have), while `tmpl` itself stays unbuilt
  // (throws ContentError, leaving no copy).
  Object& instantiateDeferred(const Object& tmpl) const;
  // One step of an asynchronous load (read 0.3, parse 0.6, expand 0.9).
  void loadStage(AsyncLoad& a) const;

  // A settings asset by name: content/assets/NAME.json (throws ContentError).
  nlohmann::json readAsset(const std::string& name) const;
  bool hasAsset(const std::string& name) const;

  // Checks every scene, prefab and asset file; returns the first error, or
  // an empty string when everything loads.
  std::string checkAll() const;

 private:
  friend class ContentReader;
  friend class ContentBuilder;
  std::vector<std::string> readIndex() const;  // throws ContentError
  Runtime& rt_;
  std::string dir_;
};

}  // namespace eng
