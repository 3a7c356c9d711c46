/*
 * Keeps one process-wide grant, which each setRewardGranted call replaces; grantReward tests it
 * for emptiness before running it.
 */
#include "game/services/RewardHook.h"

#include "engine/core/Ref.h"

namespace furrow {

namespace {
std::function<void()>& grantFn() {
  static std::function<void()> fn;
  return fn;
}
}  // namespace

void setRewardGranted(std::function<void()> grant) { grantFn() = std::move(grant); }

void grantReward() {
  if (!grantFn()) throw eng::MissingObject("missing reward dispatcher");
  grantFn()();
}

}  // namespace furrow
