// A banner of a chosen size while its scene object is active (a medium
// rectangle on a result panel, say). The manager tracks it as its banner.
#pragma once
#include "engine/core/Codec.h"
#include "engine/core/Component.h"
#include "game/services/HouseAds.h"

class KelvoBigBannerAd : public eng::Component {
 public:
  enum adsize { banner = 0, smartbanner = 1, bigbanner = 2 };
  int adPosition = 0;  // top 0, bottom 1, top-left 2, top-right 3, bottom-left 4, bottom-right 5, centre 6
  int bannerstyle = banner;
  furrow::house::AdSize size = furrow::house::AdSize::Banner();

  void onEnable() override;
  void onDisable() override;
  void BigBanner();
  void setBannerSize();
};

// Banner sizes in content files by name: "Banner", "MediumRectangle", "SmartBanner".
template <>
struct eng::Codec<furrow::house::AdSize> {
  static furrow::house::AdSize fromName(const std::string& s);
  static void read(const nlohmann::json& j, furrow::house::AdSize& v, LoadCtx&) {
    if (!j.is_string()) throw FieldError("expected a banner size name, got " + j.dump());
    v = fromName(j.get<std::string>());
  }
  static std::string write(const furrow::house::AdSize& v) { return v.toString(); }
  static void parse(const std::string& s, furrow::house::AdSize& v, Runtime&) { v = fromName(s); }
  static void remap(furrow::house::AdSize&, const RefRemap&) {}
};
