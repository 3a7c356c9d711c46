// Signal<A...>: a list of notifications. Each subscription is tied to the
// lifetime of the object that made it (a component, an object) and is
// skipped once that object is gone, so a raise never reaches a dead owner.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"

namespace eng {

template <class... A>
class Signal {
 public:
  void add(const Lifetime& owner, std::function<void(A...)> fn) { subs_.push_back({owner.lifeToken(), std::move(fn)}); }
  void clear() { subs_.clear(); }
  bool empty() const { return subs_.empty(); }
  // Runs every live subscription, in the order they were added, over a copy
  // of the list (a subscriber may add or clear while it runs).
  void raise(A... a) const {
    auto copy = subs_;
    for (auto& s : copy)
      if (s.life && s.life->alive) s.fn(a...);
  }

 private:
  struct Sub {
    std::shared_ptr<LifeToken> life;
    std::function<void(A...)> fn;
  };
  std::vector<Sub> subs_;
};

}  // namespace eng
