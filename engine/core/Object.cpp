#include "engine/core/Object.h"

#include <algorithm>
#include <typeinfo>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Runtime.h"

namespace eng {

Object::Object(Runtime& rt, std::string n) : name(std::move(n)), rt_(&rt), id_(rt.nextId()) {}

Object::~Object() = default;

bool Object::activeInHierarchy() const {
  for (const Object* o = this; o; o = o->parent_)
    if (!o->activeSelf_) return false;
  return !destroyed();
}

void Object::setActive(bool on) {
  if (activeSelf_ == on || destroyed()) return;
  bool was = activeInHierarchy();
  activeSelf_ = on;
  collectHierarchyChange(was);
}

// Runs the lifecycle for this subtree after its active-in-hierarchy state may
// have changed. Only objects attached to the runtime's scene take part.
void Object::collectHierarchyChange(bool wasActive) {
  bool now = activeInHierarchy();
  if (now == wasActive) return;
  if (!inScene()) return;
  rt_->sceneChanged();

  struct Walk {
    // Routines stop with their object, also those of a disabled component
    // (which gets no onDisable: it is inactive already).
    static void deactivate(Object& o, Component& c) {
      if (c.active_) o.rt_->componentDeactivated(c);
      else if (!c.destroyed()) o.rt_->stopRoutines(c);
    }
    static void run(Object& o, bool activating) {
      if (!o.activeSelf_) return;  // this subtree keeps its own (inactive) state
      if (activating) {
        // By index: a component added while we walk was created and
        // activated by addComponent already (or waits, like the others, for
        // its object to be active), so meeting it here changes nothing.
        for (size_t i = 0; i < o.components_.size(); ++i) {
          Component* c = o.components_[i].get();
          if (c->destroyed() || !o.activeInHierarchy()) continue;
          if (!c->awoken_) {
            c->awoken_ = true;
            o.rt_->guard(c, "Awake", [c] { c->awake(); });
          }
          if (c->enabled_ && !c->active_ && o.activeInHierarchy() && !c->destroyed()) o.rt_->componentActivated(*c);
        }
        for (size_t i = 0; i < o.children_.size(); ++i) {
          Object* ch = o.children_[i].get();
          if (o.activeInHierarchy()) run(*ch, true);
        }
      } else {
        std::vector<Component*> cs;
        for (auto& c : o.components_) cs.push_back(c.get());
        for (Component* c : cs) deactivate(o, *c);
        for (size_t i = 0; i < o.children_.size(); ++i) run(*o.children_[i], false);
      }
    }
  };
  if (now) {
    // Walk from this object; parents are active by definition. The whole
    // subtree is filed first, so its lifecycle calls find each other.
    rt_->fileSubtree(*this);
    Walk::run(*this, true);
  } else {
    // The subtree was active: everything active in it goes inactive. Walk
    // regardless of activeSelf on this object (it may be the one just switched off).
    std::vector<Component*> cs;
    for (auto& c : components_) cs.push_back(c.get());
    for (Component* c : cs) Walk::deactivate(*this, *c);
    for (size_t i = 0; i < children_.size(); ++i) Walk::run(*children_[i], false);
    rt_->unfileSubtree(*this);
  }
}

void Object::setActiveForLoad(bool on) {
  if (rooted_ || parent_) rt_->sceneChanged();  // may be in the scene (a prefab built in place)
  activeSelf_ = on;
}

void Object::discardContentsForLoad() {
  for (auto& c : components_) rt_->unfileComponent(*c);
  for (auto& c : children_) rt_->forgetSubtree(*c);
  components_.clear();
  children_.clear();
}

void Object::setTag(std::string tag) {
  tag_ = std::move(tag);
  if (filed_ || tagList_) rt_->retag(*this);
}

bool Object::inScene() const {
  const Object* top = this;
  while (top->parent_) top = top->parent_;
  return top->rooted_;
}

Object& Object::child(size_t i) const {
  if (i >= children_.size())
    throw MissingObject("child " + std::to_string(i) + " of '" + name + "' (it has " + std::to_string(children_.size()) +
                        ")");
  return *children_[i];
}

Object* Object::findChild(std::string_view n) const {
  for (auto& c : children_)
    if (c->name == n && !c->destroyed()) return c.get();
  return nullptr;
}

int Object::siblingIndex() const {
  if (!parent_) {
    auto& roots = rt_->roots();
    for (size_t i = 0; i < roots.size(); ++i)
      if (roots[i].get() == this) return static_cast<int>(i);
    return -1;
  }
  for (size_t i = 0; i < parent_->children_.size(); ++i)
    if (parent_->children_[i].get() == this) return static_cast<int>(i);
  return -1;
}

std::string Object::path() const {
  std::string p = name;
  for (const Object* o = parent_; o; o = o->parent_) p = o->name + "/" + p;
  return p;
}

void Object::attachChild(std::unique_ptr<Object> c, size_t index) {
  c->parent_ = this;
  index = std::min(index, children_.size());
  children_.insert(children_.begin() + static_cast<long>(index), std::move(c));
}

std::unique_ptr<Object> Object::detachChild(Object* c) {
  for (auto it = children_.begin(); it != children_.end(); ++it) {
    if (it->get() == c) {
      auto p = std::move(*it);
      children_.erase(it);
      p->parent_ = nullptr;
      return p;
    }
  }
  return nullptr;
}

void Object::setParent(Object* newParent, bool keepWorld) {
  if (newParent == parent_) return;
  for (Object* o = newParent; o; o = o->parent_)
    if (o == this) throw MissingObject("a parent inside its own children");
  Vec3 wp = position();
  Quat wr = rotation();
  bool was = activeInHierarchy();
  rt_->sceneChanged();
  std::unique_ptr<Object> self = parent_ ? parent_->detachChild(this) : rt_->detachRoot(this);
  if (newParent) newParent->attachChild(std::move(self), newParent->children_.size());
  else rt_->attachRoot(std::move(self));
  if (keepWorld) {
    setPosition(wp);
    setRotation(wr);
  }
  collectHierarchyChange(was);
}

Component& Object::addComponent(std::unique_ptr<Component> c) {
  c->object_ = this;
  Component& ref = *c;
  components_.push_back(std::move(c));
  if (filed_ && activeInHierarchy()) rt_->fileComponent(ref);
  // An object already live in the scene creates and activates it at once.
  if (inScene() && activeInHierarchy()) {
    ref.awoken_ = true;
    rt_->guard(&ref, "Awake", [&ref] { ref.awake(); });
    if (ref.enabled_ && !ref.destroyed() && activeInHierarchy()) rt_->componentActivated(ref);
  }
  return ref;
}

Component* Object::getComponentByType(std::string_view typeName) const {
  if (components_.empty()) return nullptr;
  return getComponentByType(rt_->types().find(typeName), typeName);
}

Component* Object::getComponentByType(const TypeInfo* t, std::string_view typeName) const {
  // Each component keeps its own type's entry once looked up (typeInfo()).
  for (auto& c : components_) {
    if (c->destroyed()) continue;
    if (t && c->typeInfo() == t) return c.get();
  }
  // Fall back to the class name of an unregistered component.
  for (auto& c : components_) {
    if (c->destroyed()) continue;
    const TypeInfo* own = c->typeInfo();
    if (own ? own->name == typeName : typeName == typeid(*c).name()) return c.get();
  }
  return nullptr;
}

void Object::setLocalPosition(const Vec3& p) {
  localPos_ = p;
  ++poseVersion_;
}
void Object::setLocalRotation(const Quat& q) {
  localRot_ = glm::normalize(q);
  ++poseVersion_;
}
void Object::setLocalScale(const Vec3& s) {
  localScale_ = s;
  ++poseVersion_;
}
Vec3 Object::localEulerAngles() const { return eulerFromQuat(localRot_); }
void Object::setLocalEulerAngles(const Vec3& e) { setLocalRotation(quatFromEuler(e)); }

Mat4 Object::localMatrix() const {
  Mat4 m = glm::translate(Mat4(1.0f), localPos_) * glm::mat4_cast(localRot_);
  return glm::scale(m, localScale_);
}

Mat4 Object::worldMatrix() const {
  Mat4 m = localMatrix();
  for (const Object* o = parent_; o; o = o->parent_) m = o->localMatrix() * m;
  return m;
}

Vec3 Object::position() const {
  if (!parent_) return localPos_;
  return Vec3(parent_->worldMatrix() * Vec4(localPos_, 1.0f));
}

Quat Object::rotation() const {
  Quat q = localRot_;
  for (const Object* o = parent_; o; o = o->parent_) q = o->localRot_ * q;
  return glm::normalize(q);
}

Vec3 Object::eulerAngles() const { return eulerFromQuat(rotation()); }

void Object::setPosition(const Vec3& p) {
  if (!parent_) setLocalPosition(p);
  else setLocalPosition(Vec3(glm::inverse(parent_->worldMatrix()) * Vec4(p, 1.0f)));
}

void Object::setRotation(const Quat& q) {
  if (!parent_) setLocalRotation(q);
  else setLocalRotation(glm::inverse(parent_->rotation()) * q);
}

void Object::setEulerAngles(const Vec3& e) { setRotation(quatFromEuler(e)); }

Vec3 Object::forward() const { return rotation() * Vec3(0, 0, 1); }
Vec3 Object::up() const { return rotation() * Vec3(0, 1, 0); }
Vec3 Object::right() const { return rotation() * Vec3(-1, 0, 0); }

void Object::lookAt(const Vec3& target, const Vec3& worldUp) {
  Vec3 d = target - position();
  if (glm::length(d) < 1e-6f) return;
  setRotation(lookRotation(d, worldUp));
}

Vec3 Object::transformPoint(const Vec3& local) const { return Vec3(worldMatrix() * Vec4(local, 1.0f)); }
Vec3 Object::inverseTransformPoint(const Vec3& world) const { return Vec3(glm::inverse(worldMatrix()) * Vec4(world, 1.0f)); }

}  // namespace eng
