// The analytics surface: one named event with at most one parameter whose
// value is a string or an integer. Nothing comes back and no game behaviour
// depends on it. Events go to the local analytics service, which keeps them
// in an SQLite file in the data folder (one row per event: time, name,
// parameter name, value) so that a player can read what was recorded.
//
// The service belongs to the runtime that opened it (Analytics::open adds it
// as a system); events sent while no service is open are kept in memory only.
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
  // One line for the console and the log: "NAME" or "NAME" "PARAM"=VALUE,
  // names quoted because several end in a space; string values quoted too.
  std::string describe() const;
};

// What the service's dependency check answers.
enum class AnalyticsStatus { Available, UnavailableDisabled, UnavailableOther };
const char* analyticsStatusName(AnalyticsStatus s);

class Analytics {
 public:
  // The level-up event of the service and its level parameter.
  static constexpr const char* kLevelUp = "level_up";
  static constexpr const char* kLevelParam = "level";
  // The name of the service's default application instance.
  static constexpr const char* kDefaultApp = "[DEFAULT]";

  static void logEvent(const std::string& name);
  static void logEvent(const std::string& name, const std::string& param, int64_t value);
  static void logEvent(const std::string& name, const std::string& param, const std::string& value);

  // Events recorded since the previous call (the console's `analytics`).
  static std::vector<AnalyticsEvent> takeNew();
  // Every event of this run.
  static const std::vector<AnalyticsEvent>& all();
  // Opens (or creates) the store in dataDir (file analytics.sqlite, owner
  // only) and adds the service to rt; an empty dataDir keeps events in
  // memory. A file that is not a readable store is moved aside with one log
  // line and a fresh one is started.
  static void open(eng::Runtime& rt, const std::string& dataDir);
  static void close();
  // The path of the open store; empty when events are kept in memory only.
  static std::string storePath();
  // The service's check of its own dependencies, answered at once.
  static AnalyticsStatus checkDependencies();
  // Rows of the store, oldest first (what a maintainer reads back).
  static std::vector<AnalyticsEvent> readStore();
};

}  // namespace furrow
