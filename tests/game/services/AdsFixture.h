// A headless runtime with the game's types, the UI, the game services and a
// content folder of its own holding the "Ad ids" asset the test writes; the
// scene holds the advertising manager with its waiting panel, the secondary
// wrapper, a reward dispatcher and a reward relay.
#pragma once
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Codec.h"
#include "engine/core/Console.h"
#include "engine/core/Content.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Runtime.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTypes.h"
#include "game/GameTypes.h"
#include "game/frontend/RewardManager.h"
#include "game/services/AdsIDS.h"
#include "game/services/AdsManager.h"
#include "game/services/Analytics.h"
#include "game/services/HouseAds.h"
#include "game/services/KelvoScript.h"
#include "tests/support/GameRuntime.h"

namespace fs = std::filesystem;

// Returned as a JSON object and not as text, so a test can change single fields before passing it
// to boot().
inline nlohmann::json defaultAdIds() {
  return nlohmann::json::parse(R"({
    "TestAds": false, "OpenApp": true,
    "kelvoAapID": "app", "kelvoBannerID": "unit/banner", "kelvoBigBannerID": "unit/big",
    "kelvoAdeptiveBannerID": "unit/top", "kelvoIntertestialID": "unit/inter", "kelvoRewadedAdId": "unit/rewarded",
    "appOpenID": "unit/open", "PranzAdsID": "game-2", "InterstialPlaceMentID": "Interstitial_Android",
    "RewardedPlacementId": "Rewarded_Android",
    "houseAds": {"fillRate": 1, "loadDelay": 0.25, "interstitialCap": 120, "interstitialCloseAfter": 3,
                 "rewardedDuration": 4, "appOpenCloseAfter": 1}})");
}

// A bare array of objects, which boot() wraps in an "objects" key; a test's own scene must have
// the same form. The relay's event is wired to OnEndRewardedAds on the RewardManager of the same
// object, and the waiting panel starts hidden.
constexpr const char* kAdsScene = R"([
  {"name": "Ads", "components": [{"type": "AdsManager", "AdsBreak": "Ads/AdsBreak"}],
   "children": [{"name": "AdsBreak", "active": false, "components": [{"type": "Canvas", "sortOrder": 950}, {"type": "Image"}]}]},
  {"name": "Kelvo", "components": [{"type": "KelvoScript"}]},
  {"name": "Rewards", "components": [
    {"type": "RewardManager", "_ID": 0, "coinText": "Coins"},
    {"type": "RewaredAdsEvents", "onRewardedAdsDisplayed": [{"target": "Rewards", "component": "RewardManager", "op": "OnEndRewardedAds"}]}]},
  {"name": "Coins", "components": [{"type": "Text"}]}
])";

// Nothing exists until a test calls boot(), because the asset and the scene differ between tests.
// The helpers below use the runtime without checking it, so boot() has to come first.
class AdsFixture : public ::testing::Test {
 protected:
  // asset: the "Ad ids" file's text; empty writes no file.
  void boot(const std::string& asset, const char* scene = kAdsScene) {
    // The folder and its files must be complete before the runtime is made on them.
    content_ = std::make_unique<furrow::test::TempDir>("ads");
    dir = content_->path();
    fs::create_directories(dir / "assets");
    fs::create_directories(dir / "scenes");
    std::ofstream(dir / "scenes" / "index.json") << R"({"scenes": []})";
    if (!asset.empty()) std::ofstream(dir / "assets" / "Ad ids.json") << asset;
    data_ = std::make_unique<furrow::test::TempDir>("ads-data");
    rt = furrow::test::makeGameRuntime(data_->path(), dir.string());
    furrow::test::resetStatics(*rt);
    // The scene is parsed straight from text, so no scene file is written and the index can stay
    // empty.
    auto d = rt->content().parseScene("Ads", "Ads.json", std::string("{\"objects\": ") + scene + "}");
    rt->instantiateScene(*d);
  }
  // An empty JSON object still writes a file, since it dumps as "{}"; only an empty string leaves
  // the asset out.
  void boot(const nlohmann::json& asset) { boot(asset.dump()); }
  void TearDown() override {
    // The runtime is null if the test never booted. The statics are reset while the runtime they
    // are given still exists, then it goes before the folders it was built on.
    if (rt) furrow::test::resetStatics(*rt);
    rt.reset();
    data_.reset();
    content_.reset();
  }

  void frame() { rt->frame(1.0 / 60); }
  // Runs frames for about `seconds` of real time.
  void run(double seconds) {
    // Rounded to the nearest frame: 0.33 s is 19.8 frames and runs 20.
    int n = static_cast<int>(seconds * 60 + 0.5);
    for (int i = 0; i < n; ++i) frame();
  }
  std::string cmd(const std::string& line) { return rt->console().run(line); }
  // A failed assertion here leaves only this helper; the test itself carries on with its next
  // line.
  void ok(const std::string& line) {
    std::string r = cmd(line);
    ASSERT_NE(r.find("ok\n"), std::string::npos) << line << " -> " << r;
  }
  AdsManager& mgr() { return *AdsManager::Instance; }
  furrow::house::HouseAds& svc() { return furrow::house::HouseAds::of(*rt); }
  bool logHas(const std::string& line) const { return rt->log().contains(line); }
  int logCount(const std::string& line) const {
    int n = 0;
    for (auto& l : rt->log().all()) n += l == line;
    return n;
  }
  int logStartingWith(const std::string& prefix) const {
    int n = 0;
    // rfind with position 0 looks only at the start of the line, so this is a prefix test that
    // does not search the rest.
    for (auto& l : rt->log().all()) n += l.rfind(prefix, 0) == 0;
    return n;
  }
  // Events sent since the last call, as "name param=value".
  std::vector<std::string> events() {
    std::vector<std::string> out;
    for (auto& e : furrow::Analytics::takeNew()) out.push_back(e.name + " " + e.param + "=" + e.value);
    return out;
  }
  // A scene passed to boot() must contain Ads/AdsBreak for this to be used, as the result is
  // dereferenced directly.
  bool adsBreakActive() { return eng::resolveObjectPath(*rt, "Ads/AdsBreak")->activeSelf(); }
  int coins() { return rt->prefs().getInt("TotalScore"); }
  std::optional<furrow::house::HouseAds::FullScreenKind> onScreen() { return svc().fullScreenKind(); }

  fs::path dir;                                     // the content folder
  std::unique_ptr<furrow::test::TempDir> content_;  // removed after the runtime
  std::unique_ptr<furrow::test::TempDir> data_;     // removed after the runtime
  std::unique_ptr<eng::Runtime> rt;
};
