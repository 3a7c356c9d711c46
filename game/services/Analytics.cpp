// The local analytics service: events kept in memory for the console and
// written, one row each, to analytics.sqlite in the data folder.
#include "game/services/Analytics.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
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
    " time REAL NOT NULL,"  // seconds since the epoch
    " name TEXT NOT NULL,"
    " param TEXT,"  // NULL when the event has no parameter
    " value TEXT,"  // the value as sent; decimal digits for an integer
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
// when the runtime goes. Only a file SQLite finds damaged (or that is some
// other database) is moved aside, with its side files, and the newest few
// such files are kept; a file that cannot be written for another reason
// (full disk, read-only, locked) stays, events wait in memory (a bounded
// number) and are stored when it takes them again.
class AnalyticsStore : public eng::System {
 public:
  static AnalyticsStore* current;
  static constexpr size_t kMaxPending = 1000;   // events kept while the file cannot take them
  static constexpr double kRetrySeconds = 1.0;  // between attempts to reopen it
  static constexpr long long kCheckpointBytes = 1 << 20;
  static constexpr int kKeptMovedAside = 3;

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
    if (path_.empty()) return;
    if (!insert_ || !pending_.empty()) {
      if (pending_.size() >= kMaxPending) pending_.erase(pending_.begin());
      pending_.push_back(e);
      flushPending();
      return;
    }
    if (!insertRow(e)) {
      pending_.push_back(e);
      if (!failing_) log_->write("Analytics: an event could not be stored (" + std::string(sqlite3_errmsg(db_)) + ")");
      failing_ = true;
    }
  }

  // After the frame: fold a grown log into the file.
  void render(eng::Runtime&) override { checkpointIfLarge(); }
  void frameEnd(eng::Runtime&) override {
    if (!pending_.empty()) flushPending();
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
  enum class Open { ok, damaged, unavailable };

  static Open classify(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ? Open::damaged : Open::unavailable;
  }

  bool insertRow(const AnalyticsEvent& e) {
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
    sqlite3_reset(insert_);
    return rc == SQLITE_DONE;
  }

  // Writes the waiting events (reopening the file now and then if it could
  // not be opened); says once when storing works again.
  void flushPending() {
    if (!insert_) {
      double now = nowSeconds();
      if (now < nextRetry_) return;
      nextRetry_ = now + kRetrySeconds;
      std::string why;
      if (tryOpen(why) != Open::ok) {
        closeDb();
        return;
      }
    }
    while (!pending_.empty()) {
      if (!insertRow(pending_.front())) {
        if (!failing_) log_->write("Analytics: an event could not be stored (" + std::string(sqlite3_errmsg(db_)) + ")");
        failing_ = true;
        return;
      }
      pending_.erase(pending_.begin());
    }
    if (failing_) log_->write("Analytics: events are being stored in " + path_ + " again");
    failing_ = false;
  }

  void checkpointIfLarge() {
    if (!db_ || walPages_ * 4096 < kCheckpointBytes) return;
    if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) == SQLITE_OK) walPages_ = 0;
  }

  static int walHook(void* pages, sqlite3*, const char*, int n) {
    *static_cast<long long*>(pages) = n;
    return SQLITE_OK;
  }

  void openFile() {
    std::string why;
    Open r = tryOpen(why);
    if (r == Open::ok) return;
    closeDb();
    if (r == Open::unavailable) {
      // Kept as it is: events wait in memory until it takes them.
      failing_ = true;
      nextRetry_ = nowSeconds() + kRetrySeconds;
      log_->write("Analytics: " + path_ + " cannot be used now (" + why +
                  "); events are kept in memory and stored when it can be");
      return;
    }
    // Damaged: kept for the curious, with its side files, and a fresh one started.
    const std::string aside = path_ + ".bad-" + std::to_string(static_cast<long long>(nowSeconds() * 1000));
    std::error_code ec;
    fs::rename(path_, aside, ec);
    if (ec) {
      failing_ = true;
      log_->write("Analytics: " + path_ + " is damaged (" + why + ") and could not be moved aside (" + ec.message() +
                  "); events are kept in memory only");
      return;
    }
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
      std::error_code sec;
      if (fs::exists(path_ + suffix, sec)) fs::rename(path_ + suffix, aside + suffix, sec);
    }
    pruneMovedAside();
    log_->write("Analytics: " + path_ + " could not be used (" + why + "); moved aside to " + aside);
    if (tryOpen(why) == Open::ok) return;
    closeDb();
    failing_ = true;
    log_->write("Analytics: " + path_ + " could not be opened (" + why + "); events are kept in memory only");
  }

  void pruneMovedAside() const {
    std::error_code ec;
    const fs::path p(path_);
    const std::string prefix = p.filename().string() + ".bad-";
    std::vector<std::pair<long long, fs::path>> found;
    for (auto it = fs::directory_iterator(p.parent_path().empty() ? "." : p.parent_path(), ec);
         !ec && it != fs::directory_iterator(); it.increment(ec)) {
      std::string name = it->path().filename().string();
      if (name.rfind(prefix, 0) != 0) continue;
      std::string rest = name.substr(prefix.size());
      if (rest.empty() || rest.find_first_not_of("0123456789") != std::string::npos) continue;  // side files
      found.push_back({std::stoll(rest), it->path()});
    }
    std::sort(found.begin(), found.end());
    for (size_t i = 0; i + kKeptMovedAside < found.size(); ++i)
      for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(found[i].second.string() + suffix, ec);
  }

  Open tryOpen(std::string& why) {
    std::error_code ec;
    fs::create_directories(fs::path(path_).parent_path(), ec);
    // Owner only from the start: SQLite gives its side files the same mode.
    int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
      why = std::string("it cannot be created: ") + std::strerror(errno);
      return Open::unavailable;
    }
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0777) != 0600) ::fchmod(fd, 0600);
    ::close(fd);
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
      why = db_ ? sqlite3_errmsg(db_) : "out of memory";
      return classify(rc);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 1000);
    // Not folded in on close until it has passed the checks below.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr);
    if (rc != SQLITE_OK) {
      why = sqlite3_errmsg(db_);
      return classify(rc);
    }
    rc = sqlite3_step(check);
    const unsigned char* text = rc == SQLITE_ROW ? sqlite3_column_text(check, 0) : nullptr;
    bool ok = text && std::string(reinterpret_cast<const char*>(text)) == "ok";
    sqlite3_finalize(check);
    if (rc != SQLITE_ROW) {
      why = sqlite3_errmsg(db_);
      return classify(rc);
    }
    if (!ok) {
      why = "its integrity check failed";
      return Open::damaged;
    }
    if (sqlite3_db_readonly(db_, "main") == 1) {
      why = "it is read-only";
      return Open::unavailable;
    }
    char* err = nullptr;
    rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, &err);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db_, kCreate, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
      why = err ? err : "setting it up failed";
      sqlite3_free(err);
      return classify(rc);
    }
    // The log is folded in after frames (render), never inside one.
    sqlite3_wal_autocheckpoint(db_, 0);
    sqlite3_wal_hook(db_, walHook, &walPages_);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    rc = sqlite3_prepare_v2(db_, "INSERT INTO events (time, name, param, value, is_int) VALUES (?, ?, ?, ?, ?)", -1,
                            &insert_, nullptr);
    if (rc != SQLITE_OK) {
      // A table of the same name with other columns: not our store.
      why = std::string("its events table does not fit: ") + sqlite3_errmsg(db_);
      return Open::damaged;
    }
    return Open::ok;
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
  std::vector<AnalyticsEvent> pending_;  // events not yet in the file, oldest first
  double nextRetry_ = 0;
  long long walPages_ = 0;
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
