/*
 * Describes the Minimap component to the type registry, giving its public data members and its
 * FindTargets operation names they can be reached by.
 */
#include "kits/minimap/MinimapTypes.h"

#include "engine/core/TypeRegistry.h"
#include "kits/minimap/Minimap.h"

namespace kit {

void registerMinimapTypes(eng::TypeRegistry& types) {
  // The strings are separate from the C++ identifiers: renaming a member does not rename its
  // field, and a new member stays unregistered until it gets a line here. The class name is also
  // what an "@Class" target is matched against through the registry.
  types.add<Minimap>("Minimap")
      .field("vehicles", &Minimap::vehicles)
      .field("followPlayer", &Minimap::followPlayer)
      .field("centre", &Minimap::centre)
      .field("size", &Minimap::size)
      .field("zoneTargets", &Minimap::zoneTargets)
      .field("destinationTargets", &Minimap::destinationTargets)
      .field("trolleyTargets", &Minimap::trolleyTargets)
      .field("walkerTargets", &Minimap::walkerTargets)
      .field("trolleyWith", &Minimap::trolleyWith)
      .field("trolleyLegend", &Minimap::trolleyLegend)
      .field("destinationLegend", &Minimap::destinationLegend)
      .field("walkerLegend", &Minimap::walkerLegend)
      .field("playerLegendLabel", &Minimap::playerLegendLabel)
      .field("playerLegendAboard", &Minimap::playerLegendAboard)
      .field("legendTop", &Minimap::legendTop)
      .field("legendStep", &Minimap::legendStep)
      .field("markerSize", &Minimap::markerSize)
      .field("playerColor", &Minimap::playerColor)
      .field("zoneColor", &Minimap::zoneColor)
      .field("destinationColor", &Minimap::destinationColor)
      .field("trolleyColor", &Minimap::trolleyColor)
      .field("walkerColor", &Minimap::walkerColor)
      .op("FindTargets", &Minimap::FindTargets);
}

}  // namespace kit
