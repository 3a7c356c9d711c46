// The advertising settings asset "Ad ids": the identifiers of both
// advertising services, three switches, and the tuning of the game's own
// house-ads services. Loaded by name from the game's resources
// (content/assets/Ad ids.json). A missing or malformed asset loads as none,
// with one log line a run: the game then shows no ads at all.
#pragma once
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "game/services/HouseAds.h"

namespace eng {
class Runtime;
}

class AdsIDS {
 public:
  static constexpr const char* databaseName = "Ad ids";
  // The primary service's published test identifiers, used in test mode.
  static constexpr const char* kTestAppId = "house-test~app";
  static constexpr const char* kTestBannerId = "house-test/banner";
  static constexpr const char* kTestInterstitialId = "house-test/interstitial";
  static constexpr const char* kTestRewardedId = "house-test/rewarded";
  static constexpr const char* kTestAppOpenId = "house-test/app-open";

  // The asset loaded last; set whenever one loads.
  static std::shared_ptr<AdsIDS> instance;
  // instance, loading "Ad ids" first when it is missing.
  static std::shared_ptr<AdsIDS> Instance(eng::Runtime& rt);
  // Loads "Ad ids" from the resources: the asset, or none (one log line a run).
  static std::shared_ptr<AdsIDS> Load(eng::Runtime& rt);
  // Reads the asset's fields over the constructor's values; false and why
  // when a field is unknown, of the wrong type or out of range.
  static bool read(const nlohmann::json& j, AdsIDS& out, std::string& error);

  bool adsEnabled = true;
  bool TestAds = true;
  bool OpenApp = true;
  std::string kelvoAapID;
  std::string kelvoBannerID;
  std::string kelvoBigBannerID;
  std::string kelvoAdeptiveBannerID;
  std::string kelvoIntertestialID;
  std::string kelvoRewadedAdId;
  std::string appOpenID;
  std::string PranzAdsID;
  std::string InterstialPlaceMentID;
  std::string RewardedPlacementId;
  std::string placementIdBanner = "Banner_Android";
  bool KelvoSingelInterstialRequest = false;
  furrow::house::Settings houseAds;  // fill rate, load delay, the interstitial cap and show durations
};
