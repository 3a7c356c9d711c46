/*
 * Brings up the house-ads and analytics services for a runtime and adds a console command for
 * each. The ads command reads or changes the runtime's HouseAds object, and the analytics command
 * prints events one per line. Arguments a command does not accept end in an eng::ConsoleError.
 */
#include <ostream>

#include "engine/core/Console.h"
#include "engine/core/Runtime.h"
#include "game/GameTypes.h"
#include "game/services/Analytics.h"
#include "game/services/HouseAds.h"

namespace furrow {

namespace {

// `ads`: scripts the game's own house-ads services for tests and scenarios.
void adsCommand(eng::Runtime& rt, const eng::Console::Args& a, std::ostream& out) {
  using house::HouseAds;
  HouseAds& s = HouseAds::of(rt);
  const char* usage =
      "usage: ads [fill on|off|auto [primary|secondary] | finish complete|skip | clock +SECONDS | background | foreground]";
  if (a.empty()) {
    // Indexed by the enumerator's value, so the order here must follow FullScreenKind; a new kind
    // needs a new entry.
    const char* kinds[] = {"interstitial", "rewarded", "app-open"};
    auto k = s.fullScreenKind();
    out << "on screen: " << (k ? kinds[static_cast<int>(*k)] : "nothing");
    if (k && *k == HouseAds::FullScreenKind::Rewarded)
      out << " (" << eng::formatFloat(s.rewardedSecondsLeft()) << " s left)";
    out << "\n";
    out << "interstitials: " << (s.interstitialAllowed() ? "allowed" : s.interstitialHeldBackReason()) << "\n";
    out << "application: " << (s.appState() == house::AppState::Foreground ? "foreground" : "background") << "\n";
    return;
  }
  const std::string& verb = a[0];
  if (verb == "fill") {
    if (a.size() < 2 || a.size() > 3) throw eng::ConsoleError(usage);
    HouseAds::Fill f;
    if (a[1] == "on") f = HouseAds::Fill::On;
    else if (a[1] == "off") f = HouseAds::Fill::Off;
    else if (a[1] == "auto") f = HouseAds::Fill::Auto;
    else throw eng::ConsoleError("ads fill takes on, off or auto, not '" + a[1] + "'");
    // Without a third word the overload that names no service is used; "primary" or "secondary"
    // narrows the setting to that one.
    if (a.size() == 2) s.setFill(f);
    else if (a[2] == "primary") s.setFill(HouseAds::Service::Primary, f);
    else if (a[2] == "secondary") s.setFill(HouseAds::Service::Secondary, f);
    else throw eng::ConsoleError("ads fill names primary or secondary, not '" + a[2] + "'");
  } else if (verb == "finish") {
    if (a.size() != 2 || (a[1] != "complete" && a[1] != "skip")) throw eng::ConsoleError("usage: ads finish complete|skip");
    std::string why;
    // When there is nothing to finish or the call fails, the text left in why becomes the console
    // error.
    if (!s.finishShowing(a[1] == "complete", why)) throw eng::ConsoleError(why);
  } else if (verb == "clock") {
    // The plus sign and at least one character after it are required: "+90" passes "90" on to
    // toNumber, while "+" alone fails the size test.
    if (a.size() != 2 || a[1].size() < 2 || a[1][0] != '+') throw eng::ConsoleError("usage: ads clock +SECONDS");
    double secs = 0;
    try {
      secs = eng::Console::toNumber(a[1].substr(1));
    } catch (const std::exception&) {
      throw eng::ConsoleError("ads clock takes +SECONDS, not '" + a[1] + "'");
    }
    // Written as a negated comparison so that NaN is refused along with negative numbers, since
    // NaN >= 0 is false. Both 0 and 1e9 are accepted.
    if (!(secs >= 0) || secs > 1e9) throw eng::ConsoleError("ads clock moves forward by 0 to 1e9 seconds");
    s.moveClock(secs);
  } else if (verb == "background" || verb == "foreground") {
    if (a.size() != 1) throw eng::ConsoleError(usage);
    s.setAppState(verb == "foreground" ? house::AppState::Foreground : house::AppState::Background);
  } else {
    throw eng::ConsoleError(usage);
  }
}

}  // namespace

void installGameServices(eng::Runtime& rt) {
  // The result is dropped; the call is made for its effect on the runtime, ahead of the command
  // that uses the same object.
  house::HouseAds::of(rt);
  rt.console().add(
      "ads",
      "ads [fill on|off|auto [primary|secondary] | finish complete|skip | clock +SECONDS | background | foreground]"
      " (the house-ads services: next loads fill or not, end the ad on screen, move their clock, app state)",
      adsCommand);
  Analytics::open(rt, rt.config().dataDir);
  rt.console().add("analytics",
                   "analytics [all|store] (events sent since the last call; all: this run; store: the file's rows)",
                   [](eng::Runtime&, const eng::Console::Args& a, std::ostream& out) {
                     // The size is tested before a[0] is read, so an empty argument list never
                     // indexes the vector.
                     if (a.size() > 1 || (a.size() == 1 && a[0] != "all" && a[0] != "store"))
                       throw eng::ConsoleError("usage: analytics [all|store]");
                     std::vector<AnalyticsEvent> events;
                     if (a.empty()) events = Analytics::takeNew();
                     else if (a[0] == "all") events = Analytics::all();
                     else events = Analytics::readStore();
                     for (auto& e : events) out << e.describe() << "\n";
                   });
}

}  // namespace furrow
