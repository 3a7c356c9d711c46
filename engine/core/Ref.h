// Ref<T>: a non-owning reference to a scene object or component that can be
// tested with alive() (false once the target is destroyed or when never set).
// Using a dead or empty Ref throws MissingObject, which the runtime's guarded
// calls turn into one log line.
#pragma once
#include <memory>
#include <stdexcept>
#include <string>

namespace eng {

// Raised when game code uses a reference whose object is gone or was never set.
class MissingObject : public std::runtime_error {
 public:
  explicit MissingObject(const std::string& what) : std::runtime_error(what) {}
};

// Shared flag that outlives the thing it describes.
struct LifeToken {
  bool alive = true;
};

// Base of everything a Ref can point at. The shared flag is made when a
// reference first asks for it (most objects of a scene never get one), and
// the object keeps its own copy of it for the alive test.
class Lifetime {
 public:
  Lifetime() = default;
  Lifetime(const Lifetime&) = delete;
  Lifetime& operator=(const Lifetime&) = delete;
  virtual ~Lifetime() { markDead(); }
  const std::shared_ptr<LifeToken>& lifeToken() const {
    if (!life_) {
      life_ = std::make_shared<LifeToken>();
      life_->alive = alive_;
    }
    return life_;
  }
  bool isAlive() const { return alive_; }

 protected:
  void markDead() {
    alive_ = false;
    if (life_) life_->alive = false;
  }

 private:
  mutable std::shared_ptr<LifeToken> life_;
  bool alive_ = true;
};

template <class T>
class Ref {
 public:
  using RefTarget = T;
  Ref() = default;
  Ref(T* p) : p_(p), life_(p ? p->lifeToken() : nullptr) {}  // NOLINT: implicit on purpose
  Ref(T* p, std::string label) : p_(p), life_(p ? p->lifeToken() : nullptr), label_(std::move(label)) {}
  template <class U>
  Ref(const Ref<U>& o) : p_(o.raw()), life_(o.token()), label_(o.label()) {}  // NOLINT

  bool alive() const { return p_ && life_ && life_->alive; }
  explicit operator bool() const { return alive(); }
  T& get() const {
    if (!alive()) throw MissingObject(label_.empty() ? std::string("missing object") : "missing object '" + label_ + "'");
    return *p_;
  }
  T* operator->() const { return &get(); }
  T& operator*() const { return get(); }
  // The raw pointer without the alive test; null when dead.
  T* raw() const { return alive() ? p_ : nullptr; }
  const std::shared_ptr<LifeToken>& token() const { return life_; }
  const std::string& label() const { return label_; }
  void setLabel(std::string l) { label_ = std::move(l); }
  void reset() {
    p_ = nullptr;
    life_.reset();
  }
  bool operator==(const Ref& o) const { return raw() == o.raw(); }

 private:
  T* p_ = nullptr;
  std::shared_ptr<LifeToken> life_;
  std::string label_;
};

// Throws MissingObject when p is null; returns *p otherwise.
template <class T>
T& require(T* p, const std::string& what) {
  if (!p) throw MissingObject("missing " + what);
  return *p;
}

}  // namespace eng
