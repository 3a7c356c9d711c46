// The local analytics service: events kept in memory for the console and
// written, one row each, to analytics.sqlite in the data folder.
#include "game/services/Analytics.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "engine/core/Runtime.h"
#include "engine/core/System.h"

namespace furrow {

namespace {

namespace fs = std::filesystem;

constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS events ("
    " id INTEGER PRIMARY KEY,"
    " time REAL NOT NULL,"   // seconds since the epoch
    " name TEXT NOT NULL,"
    " param TEXT,"           // NULL when the event has no parameter
    " value TEXT,"           // the value as sent; decimal digits for an integer
    " is_int INTEGER NOT NULL DEFAULT 0)";

std::vector<AnalyticsEvent>& memoryEvents() {
  static std::vector<AnalyticsEvent> events;
  return events;
}
size_t& readMark() {
  static size_t mark = 0;
  return mark;
}

double nowSeconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// The store of one runtime. It lives as a system of that runtime, so it goes
// when the runtime goes.
class AnalyticsStore : public eng::System {
 public:
  static AnalyticsStore* current;

  AnalyticsStore(eng::Runtime& rt, std::string path) : log_(&rt.log()), path_(std::move(path)) {
    current = this;
    if (!path_.empty()) openFile();
  }
  ~AnalyticsStore() override {
    closeDb();
    if (current == this) current = nullptr;
  }

  const std::string& path() const { return db_ ? path_ : empty_; }

  void insert(const AnalyticsEvent& e) {
    if (!insert_) return;
    sqlite3_reset(insert_);
    sqlite3_bind_double(insert_, 1, e.time);
    sqlite3_bind_text(insert_, 2, e.name.c_str(), -1, SQLITE_TRANSIENT);
    if (e.param.empty() && e.value.empty()) {
      sqlite3_bind_null(insert_, 3);
      sqlite3_bind_null(insert_, 4);
    } else {
      sqlite3_bind_text(insert_, 3, e.param.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert_, 4, e.value.c_str(), -1, SQLITE_TRANSIENT);
    }
    sqlite3_bind_int(insert_, 5, e.isInt ? 1 : 0);
    int rc = sqlite3_step(insert_);
    if (rc != SQLITE_DONE) {
      if (!failing_) log_->write("Analytics: an event could not be stored (" + std::string(sqlite3_errmsg(db_)) + ")");
      failing_ = true;
    } else {
      failing_ = false;
    }
  }

  std::vector<AnalyticsEvent> rows() const {
    std::vector<AnalyticsEvent> out;
    if (!db_) return out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT time, name, param, value, is_int FROM events ORDER BY id", -1, &st, nullptr) !=
        SQLITE_OK)
      return out;
    while (sqlite3_step(st) == SQLITE_ROW) {
      AnalyticsEvent e;
      e.time = sqlite3_column_double(st, 0);
      auto text = [st](int i) {
        const unsigned char* t = sqlite3_column_text(st, i);
        return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(st, i)))
                 : std::string();
      };
      e.name = text(1);
      e.param = text(2);
      e.value = text(3);
      e.isInt = sqlite3_column_int(st, 4) != 0;
      out.push_back(std::move(e));
    }
    sqlite3_finalize(st);
    return out;
  }

 private:
  void openFile() {
    std::string why;
    if (tryOpen(why)) return;
    closeDb();
    // Not a store we can use: keep it for the curious and start afresh.
    std::string aside = path_ + ".bad-" + std::to_string(static_cast<long long>(nowSeconds()));
    std::error_code ec;
    fs::rename(path_, aside, ec);
    for (const char* suffix : {"-wal", "-shm", "-journal"}) fs::remove(path_ + suffix, ec);
    if (!fs::exists(path_)) {
      log_->write("Analytics: " + path_ + " could not be used (" + why + "); moved aside to " + aside);
      if (tryOpen(why)) return;
      closeDb();
    }
    log_->write("Analytics: " + path_ + " could not be opened (" + why + "); events are kept in memory only");
  }

  bool tryOpen(std::string& why) {
    std::error_code ec;
    fs::create_directories(fs::path(path_).parent_path(), ec);
    // Owner only from the start: SQLite gives its side files the same mode.
    int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
      why = "it cannot be created";
      return false;
    }
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0777) != 0600) ::fchmod(fd, 0600);
    ::close(fd);
    if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
      why = db_ ? sqlite3_errmsg(db_) : "out of memory";
      return false;
    }
    sqlite3_busy_timeout(db_, 1000);
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr) != SQLITE_OK) {
      why = sqlite3_errmsg(db_);
      return false;
    }
    bool ok = sqlite3_step(check) == SQLITE_ROW && std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
    sqlite3_finalize(check);
    if (!ok) {
      why = "its integrity check failed";
      return false;
    }
    char* err = nullptr;
    if (sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, &err) != SQLITE_OK ||
        sqlite3_exec(db_, kCreate, nullptr, nullptr, &err) != SQLITE_OK) {
      why = err ? err : "setting it up failed";
      sqlite3_free(err);
      return false;
    }
    if (sqlite3_prepare_v2(db_, "INSERT INTO events (time, name, param, value, is_int) VALUES (?, ?, ?, ?, ?)", -1,
                           &insert_, nullptr) != SQLITE_OK) {
      // A table of the same name with other columns.
      why = std::string("its events table does not fit: ") + sqlite3_errmsg(db_);
      return false;
    }
    return true;
  }

  void closeDb() {
    if (insert_) sqlite3_finalize(insert_);
    insert_ = nullptr;
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
  }

  eng::Log* log_;
  std::string path_;
  std::string empty_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  bool failing_ = false;
};

AnalyticsStore* AnalyticsStore::current = nullptr;

void record(AnalyticsEvent e) {
  e.time = nowSeconds();
  if (AnalyticsStore::current) AnalyticsStore::current->insert(e);
  memoryEvents().push_back(std::move(e));
}

}  // namespace

std::string AnalyticsEvent::describe() const {
  if (param.empty() && value.empty()) return quoted(name);
  return quoted(name) + " " + quoted(param) + "=" + (isInt ? value : quoted(value));
}

const char* analyticsStatusName(AnalyticsStatus s) {
  switch (s) {
    case AnalyticsStatus::Available: return "Available";
    case AnalyticsStatus::UnavailableDisabled: return "UnavailableDisabled";
    case AnalyticsStatus::UnavailableOther: return "UnavailableOther";
  }
  return "Unknown";
}

void Analytics::logEvent(const std::string& name) {
  AnalyticsEvent e;
  e.name = name;
  record(std::move(e));
}

void Analytics::logEvent(const std::string& name, const std::string& param, int64_t value) {
  AnalyticsEvent e;
  e.name = name;
  e.param = param;
  e.value = std::to_string(value);
  e.isInt = true;
  record(std::move(e));
}

void Analytics::logEvent(const std::string& name, const std::string& param, const std::string& value) {
  AnalyticsEvent e;
  e.name = name;
  e.param = param;
  e.value = value;
  record(std::move(e));
}

std::vector<AnalyticsEvent> Analytics::takeNew() {
  auto& all = memoryEvents();
  size_t& mark = readMark();
  if (mark > all.size()) mark = all.size();
  std::vector<AnalyticsEvent> out(all.begin() + static_cast<std::ptrdiff_t>(mark), all.end());
  mark = all.size();
  return out;
}

const std::vector<AnalyticsEvent>& Analytics::all() { return memoryEvents(); }

void Analytics::open(eng::Runtime& rt, const std::string& dataDir) {
  std::string path = dataDir.empty() ? std::string() : (fs::path(dataDir) / "analytics.sqlite").string();
  rt.addSystem(std::make_unique<AnalyticsStore>(rt, path));
}

void Analytics::close() {
  // The store itself goes with its runtime; from now on events stay in memory.
  AnalyticsStore::current = nullptr;
}

std::string Analytics::storePath() { return AnalyticsStore::current ? AnalyticsStore::current->path() : std::string(); }

AnalyticsStatus Analytics::checkDependencies() {
  // The local service needs nothing beyond SQLite, which is linked in; it is
  // available with or without a store file (memory only then).
  return sqlite3_libversion_number() > 0 ? AnalyticsStatus::Available : AnalyticsStatus::UnavailableOther;
}

std::vector<AnalyticsEvent> Analytics::readStore() {
  return AnalyticsStore::current ? AnalyticsStore::current->rows() : std::vector<AnalyticsEvent>{};
}

}  // namespace furrow
