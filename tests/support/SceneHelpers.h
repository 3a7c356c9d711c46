// What fixtures do with a runtime's scene: build objects from JSON, and
// reach an object or a component by the path the console and content use
// ("Canvas/Panel/Button"), failing the test with the path when it is not
// there. Header only, like EngineRuntime.h.
#pragma once
#include <stdexcept>
#include <string>

#include "engine/core/Codec.h"
#include "engine/core/Content.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"

namespace furrow::test {

// Builds the objects of a scene given as a JSON array of object nodes, read
// as a file named test.json (the name its errors carry).
inline void loadObjects(eng::Runtime& rt, const std::string& objectsJson) {
  auto d = rt.content().parseScene("test", "test.json", "{\"objects\": " + objectsJson + "}");
  rt.instantiateScene(*d);
}

// The object at path; throws std::runtime_error naming the path when there is none.
inline eng::Object& objectAt(eng::Runtime& rt, const std::string& path) {
  eng::Object* o = eng::resolveObjectPath(rt, path);
  if (!o) throw std::runtime_error("no object " + path);
  return *o;
}

// The T on the object at path; throws naming the path when either is missing.
template <class T>
T& componentAt(eng::Runtime& rt, const std::string& path) {
  T* c = objectAt(rt, path).getComponent<T>();
  if (!c) throw std::runtime_error("no component at " + path);
  return *c;
}

}  // namespace furrow::test
