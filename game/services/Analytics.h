// The analytics surface: one named event with at most one parameter whose
// value is a string or an integer. Nothing comes back and no game behaviour
// depends on it. Events go to the local analytics service, which keeps them
// in an SQLite file in the data folder (one row per event: time, name,
// parameter name, value) so that a player can read what was recorded.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace eng {
class Runtime;
}

namespace furrow {

struct AnalyticsEvent {
  double time = 0;  // seconds since the epoch
  std::string name;
  std::string param;  // empty when the event has none
  std::string value;  // decimal digits for an integer
  bool isInt = false;
};

class Analytics {
 public:
  // The level-up event of the service and its level parameter.
  static constexpr const char* kLevelUp = "level_up";
  static constexpr const char* kLevelParam = "level";

  static void logEvent(const std::string& name);
  static void logEvent(const std::string& name, const std::string& param, int64_t value);
  static void logEvent(const std::string& name, const std::string& param, const std::string& value);

  // Events recorded since the previous call (the console's `analytics`).
  static std::vector<AnalyticsEvent> takeNew();
  // Every event of this run.
  static const std::vector<AnalyticsEvent>& all();
  // Opens (or creates) the store in dataDir; without it events are only kept in memory.
  static void open(eng::Runtime& rt, const std::string& dataDir);
  static void close();
};

}  // namespace furrow
