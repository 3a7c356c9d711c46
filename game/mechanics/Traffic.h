// Traffic: on a vehicle or character moved along a path by a path follower.
// Anything entering its trigger volume (except objects named "Cube") stops
// the follower with no time limit; anything leaving (except "Cube") lets it
// go on. Nothing counts what is inside: the first to leave resumes it.
//
// Two cars that meet at a crossing would each stand in the other's volume
// and wait for good: a car does not stop for a car that is already waiting
// for it, so the one that came second drives on and the first follows once
// it has left.
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class Traffic : public eng::Component {
 public:
  void onTriggerEnter(eng::Object& other) override;
  void onTriggerExit(eng::Object& other) override;

  // Whether this car stands still because `o` came into its volume.
  bool waitingFor(const eng::Object& o) const;

 private:
  std::vector<eng::Ref<eng::Object>> waitingFor_;  // what stopped it since it last went on
};
