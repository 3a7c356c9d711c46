#include <ostream>

#include "engine/core/Console.h"
#include "engine/core/Runtime.h"
#include "game/GameTypes.h"
#include "game/services/Analytics.h"

namespace furrow {

void installGameServices(eng::Runtime& rt) {
  Analytics::open(rt, rt.config().dataDir);
  rt.console().add("analytics", "analytics [all|store] (events sent since the last call; all: this run; store: the file's rows)",
                   [](eng::Runtime&, const eng::Console::Args& a, std::ostream& out) {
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
