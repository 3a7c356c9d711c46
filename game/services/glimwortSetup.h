// The analytics service's start-up check: on its first frame it asks the
// service to check its dependencies without waiting; when the answer comes
// (on a later frame, on the main thread) an available service's default
// application instance is kept in `app`, and any other status writes one
// error line to the log. Events are sent whether or not the check finished.
#pragma once
#include <string>

#include "engine/core/Component.h"

class glimwortSetup : public eng::Component {
 public:
  std::string app;  // the service's default application instance; empty until the check answers

  void start() override;
  // Takes the check's answer (also callable from the console by status name).
  void OnDependencyStatus(std::string status);
};
