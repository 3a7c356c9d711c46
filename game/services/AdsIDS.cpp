/*
 * Reads the advertising settings from a JSON asset and hands them to the house-ads service. Load
 * reads into a fresh object through two strict field tables, one for the top level and one for the
 * nested houseAds block, and only a complete success reaches the service and the shared instance.
 * A failure is logged once and gives a null result, so callers must test the pointer.
 */
#include "game/services/AdsIDS.h"

#include <cmath>
#include <functional>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/Runtime.h"

std::shared_ptr<AdsIDS> AdsIDS::instance;

namespace {

using Json = nlohmann::json;

// Maps each accepted key to a setter that checks the type and stores the value. The setters hold
// references, so their targets must outlive run().
struct Reader {
  std::map<std::string, std::function<void(const Json&)>> fields;
  void text(const char* name, std::string& v) {
    fields[name] = [&v, name](const Json& j) {
      if (!j.is_string()) throw std::runtime_error(std::string(name) + " must be a string, got " + j.dump());
      v = j.get<std::string>();
    };
  }
  void flag(const char* name, bool& v) {
    fields[name] = [&v, name](const Json& j) {
      if (!j.is_boolean()) throw std::runtime_error(std::string(name) + " must be true or false, got " + j.dump());
      v = j.get<bool>();
    };
  }
  // Both bounds are allowed: fillRate takes 0 and 1 but refuses 1.01.
  void number(const char* name, double& v, double lo, double hi) {
    fields[name] = [&v, name, lo, hi](const Json& j) {
      if (!j.is_number()) throw std::runtime_error(std::string(name) + " must be a number, got " + j.dump());
      double d = j.get<double>();
      if (!std::isfinite(d) || d < lo || d > hi)
        throw std::runtime_error(std::string(name) + " must be between " + eng::formatFloat(lo) + " and " +
                                 eng::formatFloat(hi) + ", got " + j.dump());
      v = d;
    };
  }
  // Keys missing from the JSON leave their target at its earlier value. An unregistered key is an
  // error, so a misspelled setting is noticed. The where text prefixes nested names, as in
  // houseAds.fillRate.
  void run(const Json& j, const std::string& where) {
    if (!j.is_object()) throw std::runtime_error(where + "must be an object, got " + j.dump());
    for (auto& [k, v] : j.items()) {
      if (k == "comment") continue;
      auto it = fields.find(k);
      if (it == fields.end()) throw std::runtime_error("unknown field '" + where + k + "'");
      it->second(v);
    }
  }
};

}  // namespace

bool AdsIDS::read(const Json& j, AdsIDS& a, std::string& error) {
  AdsIDS tmp = a;  // nothing changes unless the whole asset reads
  try {
    Reader r;
    r.flag("adsEnabled", tmp.adsEnabled);
    r.flag("TestAds", tmp.TestAds);
    r.flag("OpenApp", tmp.OpenApp);
    r.text("kelvoAapID", tmp.kelvoAapID);
    r.text("kelvoBannerID", tmp.kelvoBannerID);
    r.text("kelvoBigBannerID", tmp.kelvoBigBannerID);
    r.text("kelvoAdeptiveBannerID", tmp.kelvoAdeptiveBannerID);
    r.text("kelvoIntertestialID", tmp.kelvoIntertestialID);
    r.text("kelvoRewadedAdId", tmp.kelvoRewadedAdId);
    r.text("appOpenID", tmp.appOpenID);
    r.text("PranzAdsID", tmp.PranzAdsID);
    r.text("InterstialPlaceMentID", tmp.InterstialPlaceMentID);
    r.text("RewardedPlacementId", tmp.RewardedPlacementId);
    r.text("placementIdBanner", tmp.placementIdBanner);
    r.flag("KelvoSingelInterstialRequest", tmp.KelvoSingelInterstialRequest);
    Json house = Json::object();
    // Only set aside here; the second reader's run() checks it. Without the key, house stays an
    // empty object and the defaults hold.
    r.fields["houseAds"] = [&house](const Json& v) { house = v; };
    r.run(j, "");
    Reader h;
    furrow::house::Settings& s = tmp.houseAds;
    h.number("fillRate", s.fillRate, 0, 1);
    h.number("loadDelay", s.loadDelay, 0, 60);
    h.number("interstitialCap", s.interstitialCap, 0, 86400);
    h.number("interstitialCloseAfter", s.interstitialCloseAfter, 0, 5);
    h.number("rewardedDuration", s.rewardedDuration, 1, 120);
    h.number("appOpenCloseAfter", s.appOpenCloseAfter, 0, 5);
    h.run(house, "houseAds.");
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  a = tmp;
  return true;
}

std::shared_ptr<AdsIDS> AdsIDS::Load(eng::Runtime& rt) {
  furrow::house::HouseAds& svc = furrow::house::HouseAds::of(rt);
  std::string error;
  auto ids = std::make_shared<AdsIDS>();
  try {
    if (!read(rt.content().readAsset(databaseName), *ids, error))
      error = rt.content().dir() + "/assets/" + databaseName + ".json: " + error;
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (!error.empty()) {
    // The flag lives in the service, so repeated loads of a bad asset log once.
    if (!svc.settingsFailureLogged) rt.log().write(std::string("Ad ids: ") + error + "; no advertisements this run");
    svc.settingsFailureLogged = true;
    return nullptr;
  }
  svc.settings = ids->houseAds;
  // An empty id leaves the service's own placement list in place.
  if (!ids->RewardedPlacementId.empty()) svc.secondary().rewardedPlacements = {ids->RewardedPlacementId};
  instance = ids;
  return ids;
}

std::shared_ptr<AdsIDS> AdsIDS::Instance(eng::Runtime& rt) {
  // A failed load leaves instance empty, so the next call tries again.
  if (!instance) Load(rt);
  return instance;
}
