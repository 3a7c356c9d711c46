/*
 * Keeps five marker images laid out on a UI map so they match objects in the world. On start it
 * picks the player's vehicle, creates the markers, looks up the targets and places everything
 * once. From then on lateUpdate places the markers each frame from the stored references, and
 * FindTargets refreshes those references, the player's vehicle excepted, on a timer or when one
 * goes inactive. The legend is brought into line only inside FindTargets, so it changes with the
 * references and not with the drawing.
 */
#include "kits/minimap/Minimap.h"

#include <algorithm>
#include <cmath>

#include "engine/core/PrefStore.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace kit {

namespace {

constexpr double kLookupEvery = 0.5;  // real seconds between target look-ups
constexpr float kDefaultZone = 10;    // m, a zone without a box collider
constexpr float kMinZone = 12;        // reference units, the smallest zone drawn

// Yaw in degrees from the horizontal part of the forward vector: 0 along +Z, 90 along +X. An
// object facing straight up or down has no heading and gives 0.
float headingOf(const eng::Object& o) {
  eng::Vec3 f = o.forward();
  if (std::abs(f.x) < 1e-6f && std::abs(f.z) < 1e-6f) return 0;
  return glm::degrees(std::atan2(f.x, f.z));
}

}  // namespace

void Minimap::start() {
  int v = rt().prefs().getInt("SelectedVehicle");
  player_.reset();
  if (v >= 0 && static_cast<size_t>(v) < vehicles.size() && vehicles[static_cast<size_t>(v)].alive())
    player_ = eng::Ref<eng::Object>(vehicles[static_cast<size_t>(v)].raw(), "minimap player");
  else
    rt().log().write("Minimap: no vehicle " + std::to_string(v) + " among " + std::to_string(vehicles.size()) + " on " +
                     object().path());
  // The markers must exist before lateUpdate places them, and the targets must be known by then,
  // so that the first frame already shows a complete map.
  build();
  FindTargets();
  lateUpdate();
}

void Minimap::build() {
  // Both arrays are indexed by Kind, so their order must follow the enum. The children are also
  // created in that order, which puts the walker last.
  static const char* const names[Count] = {"MapZone", "MapDestination", "MapTrolley", "MapPlayer", "MapWalker"};
  const eng::Vec4 colors[Count] = {zoneColor, destinationColor, trolleyColor, playerColor, walkerColor};
  for (int k = 0; k < Count; ++k) {
    Mark& m = marks_[k];
    // A marker that still exists is kept, so a second call adds no duplicates.
    if (m.obj.alive()) continue;
    eng::Object& o = rt().createObject(names[k], &object());
    auto& r = o.addComponent<eng::RectTransform>();
    // With the anchors at the corner and the pivot in the middle, the offset is the marker's
    // centre measured from the map's corner, which is what toMap returns.
    r.anchorMin = r.anchorMax = eng::Vec2(0, 0);
    r.pivot = eng::Vec2(0.5f, 0.5f);
    auto& img = o.addComponent<eng::Image>();
    img.color = colors[k];
    img.raycastTarget = false;
    switch (k) {
      // No size is set for the zone here, as place() works it out each time.
      case Zone: img.radius = 2; break;
      case Destination:
        img.icon = eng::Icon::Star;
        r.size = eng::Vec2(markerSize, markerSize);
        break;
      case Trolley:
        img.radius = 2;
        r.size = eng::Vec2(markerSize * 0.6f, markerSize * 0.6f);
        break;
      case Player:
        img.icon = eng::Icon::Heading;
        img.color = playerColor;
        r.size = eng::Vec2(markerSize, markerSize);
        break;
      case Walker:
        // Half the side set below: a markerSize of 18 gives a radius of 5.4 on a side of 10.8.
        img.radius = markerSize * 0.3f;  // a round dot
        r.size = eng::Vec2(markerSize * 0.6f, markerSize * 0.6f);
        break;
      default: break;
    }
    m.obj = eng::Ref<eng::Object>(&o, names[k]);
    m.rect = eng::Ref<eng::RectTransform>(&r, names[k]);
    m.image = eng::Ref<eng::Image>(&img, names[k]);
  }
}

eng::Object* Minimap::findTarget(const std::vector<std::string>& targets) const {
  for (const std::string& t : targets) {
    eng::Object* found = nullptr;
    // A lone "@" carries no class and falls through to the search by name.
    if (t.size() > 1 && t[0] == '@') {
      const std::string_view cls = std::string_view(t).substr(1);
      found = rt().findWithComponentType(rt().types().find(cls), cls);
    } else if (t.rfind("tag:", 0) == 0) {
      found = rt().findWithTag(std::string_view(t).substr(4));
    } else if (!t.empty()) {
      found = findNamed(t);
    }
    // The map's own object never counts as a match; the next target in the list is tried instead.
    if (found && found != &object()) return found;
  }
  return nullptr;
}

eng::Object* Minimap::findNamed(const std::string& name) const {
  // A search by name walks the scene: asked again only once the scene
  // changed (or what it found went away).
  NameHit& hit = byName_[name];
  eng::Object* o = hit.found.raw();
  // A found object must still be active and carry the same name. An empty result stands only if
  // the reference never held anything, which the null token shows.
  const bool still = o ? o->activeInHierarchy() && o->name == name : !hit.found.token();
  if (!hit.known || hit.version != rt().sceneVersion() || !still) {
    o = rt().find(name);
    hit.found = o ? eng::Ref<eng::Object>(o, name) : eng::Ref<eng::Object>();
    hit.version = rt().sceneVersion();
    hit.known = true;
  }
  return o;
}

void Minimap::stackLegend() {
  // Each optional row shows while its mark does; the rows then close up.
  struct Row {
    eng::Object* row;
    bool on;
  };
  const Row rows[] = {{trolleyLegend.raw(), trolley_.raw() != nullptr},
                      {destinationLegend.raw(), destination_.raw() != nullptr},
                      {walkerLegend.raw(), walker_.raw() != nullptr}};
  eng::Object* legend = nullptr;
  for (const Row& r : rows) {
    // Only a row whose state differs from its mark is touched, so the legend's height moves by one
    // step per switch and repeated calls change nothing.
    if (!r.row || r.row->activeSelf() == r.on) continue;
    r.row->setActive(r.on);
    legend = r.row->parent();
    if (auto* rect = legend ? legend->getComponent<eng::RectTransform>() : nullptr)
      rect->size.y += r.on ? legendStep : -legendStep;
  }
  if (!legend) return;
  // Active children are stacked in child order: with a top of 6 and a step of 22 they land at 6,
  // 28 and 50.
  float y = legendTop;
  for (auto& c : legend->children()) {
    auto* r = c->activeSelf() ? c->getComponent<eng::RectTransform>() : nullptr;
    if (!r) continue;
    r->offset.y = y;
    y += legendStep;
  }
}

void Minimap::labelPlayer() {
  auto* label = playerLegendLabel.alive() ? playerLegendLabel->getComponent<eng::Text>() : nullptr;
  if (!label) return;
  // The label's own text is saved once, before the first overwrite; taken later, it could be the
  // aboard text.
  if (!playerLabelled_) {
    playerLegendOnFoot_ = label->text;
    playerLabelled_ = true;
  }
  const bool aboard = walker_.raw() == nullptr && !playerLegendAboard.empty();
  label->text = aboard ? playerLegendAboard : playerLegendOnFoot_;
}

void Minimap::FindTargets() {
  auto keep = [](eng::Ref<eng::Object>& slot, eng::Object* o, const char* what) {
    slot = o ? eng::Ref<eng::Object>(o, what) : eng::Ref<eng::Object>();
  };
  keep(zone_, findTarget(zoneTargets), "minimap zone");
  keep(destination_, findTarget(destinationTargets), "minimap destination");
  // An empty trolleyWith sets no condition, so the trolley is then looked up in every level.
  const bool trolleyWanted = trolleyWith.empty() || findTarget(trolleyWith);
  keep(trolley_, trolleyWanted ? findTarget(trolleyTargets) : nullptr, "minimap trolley");
  keep(walker_, findTarget(walkerTargets), "minimap walker");
  // Both calls read the references stored above, so they have to come after them.
  stackLegend();
  labelPlayer();
  nextLookup_ = rt().realTime() + kLookupEvery;
}

eng::Vec2 Minimap::mapSize() const {
  eng::Vec2 pos, sz;
  if (auto* ui = rt().system<eng::UiSystem>(); ui && ui->rectOf(object(), pos, sz) && sz.x > 0 && sz.y > 0) {
    // The laid-out rect carries the element's scale; the markers are laid
    // out inside it before that scale, so undo it.
    eng::Vec3 s = object().localScale();
    // A laid-out width of 300 at scale 1.5 gives 200.
    if (s.x > 0 && s.y > 0) return eng::Vec2(sz.x / s.x, sz.y / s.y);
  }
  if (auto* r = getComponent<eng::RectTransform>(); r && r->anchorMin == r->anchorMax) return r->size;
  return eng::Vec2(200, 200);
}

// The walker comes before the vehicle, and an inactive one is passed over; with neither, the map
// falls back to the fixed centre.
eng::Vec2 Minimap::mapCentre() const {
  if (followPlayer) {
    if (eng::Object* w = walker_.raw(); w && w->activeInHierarchy()) return eng::Vec2(w->position().x, w->position().z);
    if (eng::Object* p = player_.raw(); p && p->activeInHierarchy()) return eng::Vec2(p->position().x, p->position().z);
  }
  return centre;
}

eng::Vec2 Minimap::toMap(const eng::Vec3& world) const {
  eng::Vec2 px = mapSize();
  // The floor keeps a zero or negative size from dividing by zero or flipping the map.
  float metres = size > 0.01f ? size : 0.01f;
  // One scale serves both axes, so shapes are not stretched. A 200 by 200 map over 160 m has 1.25
  // units per metre, and a point 40 m towards +X from the centre lands at x = 100 - 50 = 50.
  float perMetre = std::max(px.x, px.y) / metres;
  eng::Vec2 c = mapCentre();
  // Seen from above with north (+Z) up, +X lies to the left.
  return eng::Vec2(px.x * 0.5f - (world.x - c.x) * perMetre, px.y * 0.5f - (world.z - c.y) * perMetre);
}

void Minimap::show(Mark& m, bool on) {
  if (m.obj.alive() && m.obj->activeSelf() != on) m.obj->setActive(on);
}

void Minimap::place(Kind k, eng::Object* target) {
  Mark& m = marks_[k];
  if (!m.obj.alive() || !m.rect.alive()) return;
  if (!target || !target->activeInHierarchy()) {
    show(m, false);
    return;
  }
  eng::Vec2 px = mapSize();
  eng::Vec2 at = toMap(target->position());
  eng::RectTransform& r = *m.rect;
  if (k == Zone) {
    float perMetre = std::max(px.x, px.y) / (size > 0.01f ? size : 0.01f);
    eng::Vec2 foot(kDefaultZone, kDefaultZone);
    // The collider's x and z sides are scaled by the object's own scale; abs keeps a mirrored
    // object's footprint positive.
    if (auto* box = dynamic_cast<eng::BoxCollider*>(target->getComponentByType("BoxCollider"))) {
      eng::Vec3 s = target->localScale();
      foot = eng::Vec2(std::abs(box->size.x * s.x), std::abs(box->size.z * s.z));
    }
    // The footprint turned by the zone's heading, as an upright box on the map.
    float h = glm::radians(headingOf(*target));
    // Absolute values, since the upright box around a rectangle is the same for a turn either way.
    // A 20 by 10 m zone turned by 90 degrees gets half sides of 5 and 10 m.
    float c = std::abs(std::cos(h)), s = std::abs(std::sin(h));
    eng::Vec2 half(0.5f * (foot.x * c + foot.y * s) * perMetre, 0.5f * (foot.x * s + foot.y * c) * perMetre);
    half = glm::max(half, eng::Vec2(kMinZone * 0.5f));  // a small zone on a large map still shows
    eng::Vec2 lo = glm::max(at - half, eng::Vec2(0, 0));
    eng::Vec2 hi = glm::min(at + half, px);
    // A zone wholly off the map ends up with its cut edges crossed: a centre at x = -20 with half
    // width 10 gives lo 0 and hi -10, and is hidden.
    if (hi.x <= lo.x || hi.y <= lo.y) {
      show(m, false);
      return;
    }
    r.offset = (lo + hi) * 0.5f;
    r.size = hi - lo;
    show(m, true);
    return;
  }
  // Point markers stay on the map, held just inside its edge (by half their
  // size) when their target is beyond it.
  eng::Vec2 inset = glm::min(r.size * 0.5f, px * 0.5f);
  r.offset = glm::clamp(at, inset, px - inset);
  if (k == Player) m.obj->setLocalEulerAngles(eng::Vec3(0, 0, headingOf(*target)));
  show(m, true);
}

void Minimap::lateUpdate() {
  // A target that has gone inactive triggers a new look-up at once instead of waiting for the
  // timer, so another match can take over in the same frame.
  if (rt().realTime() >= nextLookup_ || (zone_.raw() && !zone_->activeInHierarchy()) ||
      (trolley_.raw() && !trolley_->activeInHierarchy()) || (destination_.raw() && !destination_->activeInHierarchy()) ||
      (walker_.raw() && !walker_->activeInHierarchy()))
    FindTargets();
  place(Zone, zone_.raw());
  place(Destination, destination_.raw());
  place(Trolley, trolley_.raw());
  place(Player, player_.raw());
  place(Walker, walker_.raw());
}

}  // namespace kit
