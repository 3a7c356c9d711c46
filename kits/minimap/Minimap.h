// Minimap: a top-down map of the level drawn by the UI. Put it on an element
// under a Canvas (a RectTransform with an Image as the map's background);
// on its first frame it adds child Images for the field or parking zone, the
// destination, the trolley and the player's marker (an arrow turned to the
// player's heading, drawn on top).
//
// The player is the element of `vehicles` at the stored preference
// "SelectedVehicle", taken on the first frame. The map shows `size` metres
// of the world across its wider side, centred on the player (followPlayer)
// or on `centre`. Screen up is world +Z (north), screen right world -X, as
// seen from above. Markers beyond the map's edge are held on the edge; the
// zone is cut to the map.
//
// A player on foot (walkerTargets, e.g. the farmer before he boards) is a
// round mark of his own, drawn over everything; while he is shown the map
// follows him rather than the vehicle, whose arrow stays where it stands.
// The legend follows: its on-foot row shows only while he is marked, and
// the arrow's label says the player drives it once he is not.
//
// The zone, destination, trolley and walker are looked up in the scene every half
// second, since the level decides which of them exist: each list holds
// targets tried in order, the first active match wins. A target is
// "@Class" (an object with a component of that registered class),
// "tag:TAG" (an object with that tag) or an object name. The zone's
// footprint is its BoxCollider's (times the object's scale), else 10 m.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace eng {
class Image;
class Object;
class RectTransform;
}  // namespace eng

namespace kit {

class Minimap : public eng::Component {
 public:
  std::vector<eng::Ref<eng::Object>> vehicles;  // one per "SelectedVehicle" index
  bool followPlayer = true;                     // centre on the player; otherwise on `centre`
  eng::Vec2 centre{0, 0};                       // m, world (x, z) at the map's middle when not following
  float size = 160;                             // m of world across the map's wider side
  std::vector<std::string> zoneTargets;         // "@Class", "tag:TAG" or a name; first active match
  std::vector<std::string> destinationTargets;
  std::vector<std::string> trolleyTargets;
  std::vector<std::string> walkerTargets;  // the player on foot
  // When set, the trolley is marked only in levels where one of these is
  // found (a trolley standing in a field level is not a target).
  std::vector<std::string> trolleyWith;
  // The legend's row for the trolley: shown only while the trolley is
  // marked; the legend's rows (its parent's children) then stack from
  // `legendTop` down, `legendStep` apart, and the legend fits them.
  eng::Ref<eng::Object> trolleyLegend;
  // The legend's rows for the destination and the player on foot, each
  // shown only while its mark can show (as the trolley's row).
  eng::Ref<eng::Object> destinationLegend;
  eng::Ref<eng::Object> walkerLegend;
  // The legend's label of the player's arrow (an object with a Text), and
  // what it says while the player drives it (its own text on foot).
  eng::Ref<eng::Object> playerLegendLabel;
  std::string playerLegendAboard;
  float legendTop = 6, legendStep = 22;  // reference units
  float markerSize = 18;                 // reference units, the player's arrow
  eng::Vec4 playerColor{1.0f, 0.85f, 0.1f, 1};
  eng::Vec4 zoneColor{0.45f, 0.85f, 0.3f, 0.55f};
  eng::Vec4 destinationColor{0.95f, 0.25f, 0.2f, 1};
  eng::Vec4 trolleyColor{0.3f, 0.6f, 1.0f, 1};
  eng::Vec4 walkerColor{1.0f, 1.0f, 1.0f, 1};

  // Looks the zone, destination and trolley up again now.
  void FindTargets();

  // The player's object, null before the first frame or when the preference
  // names no vehicle.
  eng::Object* player() const { return player_.raw(); }
  eng::Object* zone() const { return zone_.raw(); }
  eng::Object* destination() const { return destination_.raw(); }
  eng::Object* trolley() const { return trolley_.raw(); }
  eng::Object* walker() const { return walker_.raw(); }
  // The world (x, z) at the middle of the map now.
  eng::Vec2 mapCentre() const;
  // A world point on the map, reference units from the map's top-left
  // (not held on the edge).
  eng::Vec2 toMap(const eng::Vec3& world) const;
  // The map's size in reference units (its laid-out rect).
  eng::Vec2 mapSize() const;
  // The marker elements (null before the first frame).
  eng::Object* playerMarker() const { return marks_[Player].obj.raw(); }
  eng::Object* zoneMarker() const { return marks_[Zone].obj.raw(); }
  eng::Object* destinationMarker() const { return marks_[Destination].obj.raw(); }
  eng::Object* trolleyMarker() const { return marks_[Trolley].obj.raw(); }
  eng::Object* walkerMarker() const { return marks_[Walker].obj.raw(); }

  void start() override;
  void lateUpdate() override;

 private:
  enum Kind { Zone, Destination, Trolley, Player, Walker, Count };
  struct Mark {
    eng::Ref<eng::Object> obj;
    eng::Ref<eng::RectTransform> rect;
    eng::Ref<eng::Image> image;
  };
  void build();
  eng::Object* findTarget(const std::vector<std::string>& targets) const;
  eng::Object* findNamed(const std::string& name) const;
  void place(Kind k, eng::Object* target);
  static void show(Mark& m, bool on);
  void stackLegend();
  void labelPlayer();

  eng::Ref<eng::Object> player_, zone_, destination_, trolley_, walker_;
  Mark marks_[Count];
  double nextLookup_ = 0;  // real seconds
  // What a search by name found, and the runtime's scene version then: a
  // walk of an unchanged scene finds the same again.
  struct NameHit {
    eng::Ref<eng::Object> found;
    uint64_t version = 0;
    bool known = false;
  };
  mutable std::map<std::string, NameHit, std::less<>> byName_;
  std::string playerLegendOnFoot_;
  bool playerLabelled_ = false;  // playerLegendOnFoot_ taken
};

}  // namespace kit
