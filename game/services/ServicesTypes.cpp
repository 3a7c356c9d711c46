#include "engine/core/TypeRegistry.h"
#include "game/GameTypes.h"
#include "game/services/glimwortSetup.h"

namespace furrow {

void registerServicesTypes(eng::TypeRegistry& t) {
  t.add<glimwortSetup>("glimwortSetup")
      .field("app", &glimwortSetup::app)
      .op("OnDependencyStatus", &glimwortSetup::OnDependencyStatus);
}

}  // namespace furrow
