/*
 * The status travels as text: start turns the enum into its name, and OnDependencyStatus compares
 * that with the name of Available. Only a match writes app; a failed check leaves it as it was.
 */
#include "game/services/glimwortSetup.h"

#include "engine/core/Runtime.h"
#include "game/services/Analytics.h"

void glimwortSetup::start() {
  furrow::AnalyticsStatus status = furrow::Analytics::checkDependencies();
  // The answer arrives like a service callback: on a later frame.
  invokeAfter(
      0, [this, status] { OnDependencyStatus(furrow::analyticsStatusName(status)); }, eng::TimeKind::Real,
      "OnDependencyStatus");
}

void glimwortSetup::OnDependencyStatus(std::string status) {
  if (status == furrow::analyticsStatusName(furrow::AnalyticsStatus::Available)) {
    app = furrow::Analytics::kDefaultApp;
  } else {
    rt().log().write("Could not resolve all analytics dependencies: " + status);
  }
}
