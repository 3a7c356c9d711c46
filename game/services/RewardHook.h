// What a rewarded video watched to its end grants. The ad wrappers call
// grantReward(); the front end's reward dispatcher says what that does
// (registerFrontendTypes sets it), so the services need no front-end header.
#pragma once
#include <functional>

namespace furrow {

// The grant; empty clears it.
void setRewardGranted(std::function<void()> grant);
// Runs the grant; without one, throws eng::MissingObject (the ad wrappers
// run it guarded, so that logs one line and the reward is lost).
void grantReward();

}  // namespace furrow
