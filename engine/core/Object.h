// Scene objects: name, tag, active flag, ordered children, components and a
// transform (local position, rotation, scale relative to the parent).
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace eng {

class Component;
class Runtime;
class TypeInfo;

class Object : public Lifetime {
 public:
  Object(Runtime& rt, std::string name);
  ~Object() override;

  Runtime& rt() const { return *rt_; }
  uint64_t id() const { return id_; }

  std::string name;
  // The tag ("Untagged" unless set). Set through setTag, so that the
  // runtime's searches by tag see the change at once.
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag);

  // Active flags. setActive runs the lifecycle of every affected component.
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void setActive(bool on);

  // Hierarchy. Children are owned by their parent, roots by the runtime.
  Object* parent() const { return parent_; }
  size_t childCount() const { return children_.size(); }
  Object& child(size_t i) const;  // throws MissingObject when out of range
  Object* findChild(std::string_view name) const;
  const std::vector<std::unique_ptr<Object>>& children() const { return children_; }
  int siblingIndex() const;
  // Re-parents keeping the world pose when keepWorld is true.
  void setParent(Object* parent, bool keepWorld = true);
  std::string path() const;  // "Root/Child/Grandchild"

  // Components.
  template <class T, class... Args>
  T& addComponent(Args&&... args);
  Component& addComponent(std::unique_ptr<Component> c);
  template <class T>
  T* getComponent() const;
  // The first live component of class T; without one, throws MissingObject
  // "missing WHAT on PATH" (what: "rigid body"), so the calling step stops
  // and the runtime's guard logs it.
  template <class T>
  T& requireComponent(std::string_view what) const;
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const;
  template <class T>
  void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = true) const;
  Component* getComponentByType(std::string_view typeName) const;
  // The same with the class's registry entry already looked up (`type`,
  // null for a class the registry does not know): for searches over many
  // objects, which look it up once.
  Component* getComponentByType(const TypeInfo* type, std::string_view typeName) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Transform, local to the parent.
  Vec3 localPosition() const { return localPos_; }
  Quat localRotation() const { return localRot_; }
  Vec3 localScale() const { return localScale_; }
  void setLocalPosition(const Vec3& p);
  void setLocalRotation(const Quat& q);
  void setLocalScale(const Vec3& s);
  Vec3 localEulerAngles() const;
  void setLocalEulerAngles(const Vec3& e);
  // Transform in world space.
  Vec3 position() const;
  Quat rotation() const;
  Vec3 eulerAngles() const;
  void setPosition(const Vec3& p);
  void setRotation(const Quat& q);
  void setEulerAngles(const Vec3& e);
  Vec3 forward() const;  // world +Z of this object
  Vec3 up() const;
  Vec3 right() const;  // world -X of this object
  // Turns the object so its forward axis points at target, keeping world up.
  void lookAt(const Vec3& target, const Vec3& worldUp = Vec3(0, 1, 0));
  Mat4 localMatrix() const;
  Mat4 worldMatrix() const;
  Vec3 transformPoint(const Vec3& local) const;
  Vec3 inverseTransformPoint(const Vec3& world) const;
  // Increases every time the pose of this object changes (not its parents').
  uint32_t poseVersion() const { return poseVersion_; }

  bool surviveLoads() const { return survive_; }
  bool destroyed() const { return !isAlive(); }
  // Part of the live scene (its top object is a root of the runtime)?
  bool inScene() const;

  // For the content loader: build a detached tree without running any lifecycle.
  void attachChildForLoad(std::unique_ptr<Object> c) { attachChild(std::move(c), children_.size()); }
  void reserveChildrenForLoad(size_t n) { children_.reserve(n); }
  void reserveComponentsForLoad(size_t n) { components_.reserve(n); }
  void setActiveForLoad(bool on);
  // A deferred prefab instance: only this object exists until the content
  // library builds the prefab into it (ContentLibrary::buildDeferred).
  const std::string& deferredPrefab() const { return deferredPrefab_; }
  void setDeferredForLoad(std::string prefab, uint8_t instanceKeys) {
    deferredPrefab_ = std::move(prefab);
    deferredKeys_ = instanceKeys;
  }
  uint8_t deferredKeysForLoad() const { return deferredKeys_; }
  void clearDeferredForLoad() {
    deferredPrefab_.clear();
    deferredKeys_ = 0;
  }
  // Drops components and children that never took part in the scene (a
  // build that failed half-way).
  void discardContentsForLoad();

 private:
  friend class Runtime;
  friend class Component;
  void attachChild(std::unique_ptr<Object> c, size_t index);
  std::unique_ptr<Object> detachChild(Object* c);
  void collectHierarchyChange(bool wasActive);

  Runtime* rt_;
  uint64_t id_;
  std::string tag_ = "Untagged";
  // Filed in the runtime's index of live objects (Runtime::fileObject); the
  // list of its tag and its place there, when it has a tag.
  bool filed_ = false;
  std::vector<Object*>* tagList_ = nullptr;
  int tagSlot_ = -1;
  bool activeSelf_ = true;
  bool survive_ = false;
  bool rooted_ = false;  // a root of the runtime's scene
  Object* parent_ = nullptr;
  std::vector<std::unique_ptr<Object>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Vec3 localPos_{0, 0, 0};
  Quat localRot_{1, 0, 0, 0};
  Vec3 localScale_{1, 1, 1};
  uint32_t poseVersion_ = 0;
  uint8_t deferredKeys_ = 0;  // which of name, tag, active, pose the instance set
  std::string deferredPrefab_;
};

}  // namespace eng

#include "engine/core/Component.h"

namespace eng {

template <class T, class... Args>
T& Object::addComponent(Args&&... args) {
  auto c = std::make_unique<T>(std::forward<Args>(args)...);
  c->setFlags(ComponentFlags::of<T>());
  T& ref = *c;
  addComponent(std::move(c));
  return ref;
}

template <class T>
T* Object::getComponent() const {
  for (auto& c : components_)
    if (!c->destroyed())
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
T& Object::requireComponent(std::string_view what) const {
  if (T* t = getComponent<T>()) return *t;
  throw MissingObject("missing " + std::string(what) + " on " + path());
}

template <class T>
T* Object::getComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return nullptr;
  if (auto* t = getComponent<T>()) return t;
  for (auto& ch : children_)
    if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
void Object::getComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return;
  for (auto& c : components_)
    if (!c->destroyed())
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  for (auto& ch : children_) ch->getComponentsInChildren<T>(out, includeInactive);
}

}  // namespace eng
