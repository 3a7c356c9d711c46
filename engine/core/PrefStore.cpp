// The preference store. All values live in an in-memory map that is the only
// thing reads ever touch; a set that changes a value is written through to
// SQLite before it returns, in its own autocommit transaction.
//
// On disk: one table, prefs(key, kind, ival, fval), kind 0 for an int (ival
// holds it, fval is NULL) and 1 for a float (fval holds it, ival is NULL). WAL
// journal with synchronous=FULL, so a returned set survives a crash or a power
// cut; WAL auto-checkpoint is off because it stalls a write for a frame or
// more, and the game calls checkpoint() at scene loads and when it quits.
//
// Not thread-safe: the store belongs to the main thread.
#include "engine/core/PrefStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <limits>

#include "engine/core/Log.h"

namespace eng {

namespace {

constexpr int kKindInt = 0;
constexpr int kKindFloat = 1;

const char* const kCreateSql =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL,"
    " ival INTEGER, fval REAL) WITHOUT ROWID";
const char* const kUpsertSql =
    "INSERT INTO prefs(key, kind, ival, fval) VALUES(?1, ?2, ?3, ?4)"
    " ON CONFLICT(key) DO UPDATE SET kind = excluded.kind,"
    " ival = excluded.ival, fval = excluded.fval";

uint32_t bitsOf(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

bool fileExists(const std::string& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

// Creates every missing folder above `file`, owner-only. Folders that already
// exist are left as they are.
void makeParentFolders(const std::string& file) {
  std::string::size_type pos = 0;
  while ((pos = file.find('/', pos + 1)) != std::string::npos) {
    std::string dir = file.substr(0, pos);
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return;  // open() reports it
  }
}

// Creates the file owner-only before SQLite sees it: SQLite gives the -wal and
// -shm files the mode of the database file. A file we own that is readable by
// others is narrowed to the owner.
void prepareFile(const std::string& path) {
  makeParentFolders(path);
  bool existed = fileExists(path);
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;  // SQLite fails to open it too and says why
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 0777) != 0600) {
    ::fchmod(fd, 0600);
  }
  ::close(fd);
  for (const char* suffix : {"-wal", "-shm"}) {
    std::string side = path + suffix;
    struct stat sst;
    if (::lstat(side.c_str(), &sst) == 0 && S_ISREG(sst.st_mode) && sst.st_uid == ::geteuid() &&
        (sst.st_mode & 0777) != 0600) {
      ::chmod(side.c_str(), 0600);
    }
  }
  if (!existed) {
    // Make the new directory entry durable along with the first write.
    std::string::size_type slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
      ::fsync(dfd);
      ::close(dfd);
    }
  }
}

// SQLite's integrity report spans lines; the log gets one short line.
std::string oneLine(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (out.size() >= 160) {
      out += "...";
      break;
    }
    if (c == '\n' || c == '\r') {
      if (!out.empty() && out.back() != ' ') out += "; ";
    } else {
      out += c;
    }
  }
  return out;
}

// Runs a statement that returns one text value in its first row.
int queryText(sqlite3* db, const char* sql, std::string& out) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  if (rc != SQLITE_OK) return rc;
  rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) {
    const unsigned char* t = sqlite3_column_text(st, 0);
    out = t ? reinterpret_cast<const char*>(t) : "";
    rc = SQLITE_OK;
  } else if (rc == SQLITE_DONE) {
    out.clear();
    rc = SQLITE_OK;
  }
  sqlite3_finalize(st);
  return rc;
}

// A path as an SQLite URI ("file:" + path with ?, # and % escaped).
std::string fileUri(const std::string& path) {
  std::string out = "file:";
  for (char c : path) {
    if (c == '?' || c == '#' || c == '%') {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(c));
      out += buf;
    } else {
      out += c;
    }
  }
  return out;
}

double steadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// After each commit: the pages now in the write-ahead log.
int walHook(void* pages, sqlite3*, const char*, int n) {
  *static_cast<long long*>(pages) = n;
  return SQLITE_OK;
}

}  // namespace

// Why opening failed. Only damage moves the file aside: SQLite says it is
// not a database or corrupt, its quick check fails, or it is some other
// database. Everything else (full disk, I/O error, read-only, busy, locked,
// permissions) leaves the file alone.
struct PrefStore::OpenResult {
  enum Kind { ok, damaged, unavailable } kind = ok;
  std::string reason;
};

namespace {

using OpenResult = PrefStore::OpenResult;

OpenResult failure(sqlite3* db, int rc, const std::string& what) {
  int primary = rc & 0xff;
  OpenResult e;
  e.kind = (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) ? OpenResult::damaged : OpenResult::unavailable;
  e.reason = what + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
  return e;
}

OpenResult damaged(const std::string& reason) { return {OpenResult::damaged, reason}; }

// Checks that the file holds either nothing or our prefs table. Sets `empty`
// when the table still has to be created.
OpenResult checkSchema(sqlite3* db, bool& empty) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT name FROM sqlite_schema WHERE type = 'table'", -1, &st, nullptr);
  if (rc != SQLITE_OK) return failure(db, rc, "reading its schema failed");
  bool hasPrefs = false;
  int tables = 0;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    ++tables;
    const unsigned char* n = sqlite3_column_text(st, 0);
    if (n && std::strcmp(reinterpret_cast<const char*>(n), "prefs") == 0) hasPrefs = true;
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) return failure(db, rc, "reading its schema failed");
  empty = tables == 0;
  if (empty) return {};
  if (!hasPrefs) return damaged("it has no prefs table");

  rc = sqlite3_prepare_v2(db, "SELECT name, pk FROM pragma_table_info('prefs') ORDER BY cid", -1, &st, nullptr);
  if (rc != SQLITE_OK) return failure(db, rc, "reading its schema failed");
  static const char* const expected[] = {"key", "kind", "ival", "fval"};
  int col = 0;
  bool match = true;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const unsigned char* n = sqlite3_column_text(st, 0);
    int pk = sqlite3_column_int(st, 1);
    if (col >= 4 || !n || std::strcmp(reinterpret_cast<const char*>(n), expected[col]) != 0 || (pk != 0) != (col == 0)) {
      match = false;
    }
    ++col;
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) return failure(db, rc, "reading its schema failed");
  if (!match || col != 4) return damaged("its prefs table has unexpected columns");
  return {};
}

int32_t toInt(float f) {
  // Truncates toward zero, saturating; NaN reads 0.
  if (std::isnan(f)) return 0;
  if (f >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
  if (f <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(f);
}

}  // namespace

PrefStore::PrefStore(const std::string& path, Log* log) : path_(path), log_(log) { open(); }

PrefStore::~PrefStore() { closeDb(); }

void PrefStore::closeDb() {
  if (upsert_) sqlite3_finalize(upsert_);
  upsert_ = nullptr;
  if (db_) sqlite3_close_v2(db_);  // the last connection folds the WAL in and removes it
  db_ = nullptr;
}

void PrefStore::logLine(const std::string& line) const {
  if (log_) {
    log_->write(line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

bool PrefStore::isMemory() const { return path_ == ":memory:" || path_.empty(); }

// Opens path_ (or memory) into db_/upsert_ and reads its rows. Read-only
// opens leave no connection behind and create nothing; `immutable` reads the
// main file alone (for a folder where even the -shm index cannot be made).
// On failure everything is closed again.
PrefStore::OpenResult PrefStore::tryOpen(bool readOnly, bool immutable, std::vector<Entry>& rows) {
  rows.clear();
  const bool memory = isMemory();
  std::string target = memory ? std::string(":memory:") : path_;
  int flags = readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (!memory && !readOnly) prepareFile(target);
  if (immutable) {
    target = fileUri(path_) + "?immutable=1";
    flags |= SQLITE_OPEN_URI;
  }
  int rc = sqlite3_open_v2(target.c_str(), &db_, flags, nullptr);
  OpenResult r;
  if (rc != SQLITE_OK) {
    r = failure(db_, rc, "opening it failed");
  } else {
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 2000);
    // Until the file has passed the checks, closing must not fold its WAL into
    // it: a store that is moved aside is kept as it was found.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    r = checkAndRead(readOnly, rows);
  }
  if (r.kind != OpenResult::ok || readOnly) closeDb();
  return r;
}

PrefStore::OpenResult PrefStore::checkAndRead(bool readOnly, std::vector<Entry>& rows) {
  std::string text;
  // Read-only checks first, so a damaged file is moved aside untouched.
  int rc = queryText(db_, "PRAGMA quick_check", text);
  if (rc != SQLITE_OK) return failure(db_, rc, "checking it failed");
  if (text != "ok") return damaged("its integrity check failed: " + oneLine(text));
  bool empty = false;
  OpenResult err = checkSchema(db_, empty);
  if (err.kind != OpenResult::ok) return err;

  // A row that cannot be read is skipped (and logged once the open is done);
  // every other row is kept. Nothing is written before all rows are read.
  skipped_.clear();
  sqlite3_stmt* st = nullptr;
  rc = sqlite3_prepare_v2(db_, empty ? "SELECT 1 WHERE 0" : "SELECT key, kind, ival, fval FROM prefs", -1, &st, nullptr);
  if (rc != SQLITE_OK) return failure(db_, rc, "reading it failed");
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    Entry e;
    if (sqlite3_column_type(st, 0) != SQLITE_TEXT) {
      skipped_.push_back("a row whose key is not text");
      continue;
    }
    const char* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    e.key.assign(k, static_cast<size_t>(sqlite3_column_bytes(st, 0)));
    int kind = sqlite3_column_type(st, 1) == SQLITE_INTEGER ? sqlite3_column_int(st, 1) : -1;
    std::string bad;
    if (kind == kKindInt) {
      sqlite3_int64 v = sqlite3_column_int64(st, 2);
      if (sqlite3_column_type(st, 2) != SQLITE_INTEGER || v < std::numeric_limits<int32_t>::min() ||
          v > std::numeric_limits<int32_t>::max()) {
        bad = "an int value out of range";
      }
      e.isFloat = false;
      e.i = static_cast<int32_t>(v);
      e.f = 0.0f;
    } else if (kind == kKindFloat) {
      int t = sqlite3_column_type(st, 3);
      e.isFloat = true;
      e.i = 0;
      if (t == SQLITE_NULL) {
        e.f = std::numeric_limits<float>::quiet_NaN();  // SQLite stores NaN as NULL
      } else if (t == SQLITE_FLOAT || t == SQLITE_INTEGER) {
        e.f = static_cast<float>(sqlite3_column_double(st, 3));
      } else {
        bad = "a float value that is not a number";
      }
    } else {
      bad = "an unknown value kind";
    }
    if (!bad.empty()) {
      skipped_.push_back("the row of key \"" + oneLine(e.key) + "\" (" + bad + ")");
      continue;
    }
    rows.push_back(std::move(e));
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) return failure(db_, rc, "reading it failed");
  if (readOnly) return {};

  if (!isMemory()) {
    // A file SQLite could only open read-only (a read-only file or file
    // system) cannot take the player's changes.
    if (sqlite3_db_readonly(db_, "main") == 1) return {OpenResult::unavailable, "it is read-only"};
    rc = queryText(db_, "PRAGMA journal_mode=WAL", text);
    if (rc != SQLITE_OK) return failure(db_, rc, "switching it to WAL failed");
    // If WAL is unavailable the store keeps the rollback journal, which is just
    // as durable with synchronous=FULL, only slower.
  }
  rc = sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return failure(db_, rc, "setting it up failed");
  sqlite3_wal_autocheckpoint(db_, 0);
  // The log is folded in by idle() (between frames) once it passes
  // kCheckpointBytes, never inside a set.
  sqlite3_wal_hook(db_, walHook, &walPages_);
  if (queryText(db_, "PRAGMA page_size", text) == SQLITE_OK) pageSize_ = std::max(512LL, std::atoll(text.c_str()));
  if (empty) {
    rc = sqlite3_exec(db_, kCreateSql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failure(db_, rc, "creating its table failed");
  }
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  rc = sqlite3_prepare_v3(db_, kUpsertSql, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
  if (rc != SQLITE_OK) return failure(db_, rc, "preparing its writes failed");
  return {};
}

// Renames path_ and its -wal/-shm files to <path>.corrupt-<unix time> (with a
// counter if that name is taken). Returns false if the main file could not be
// moved.
bool PrefStore::moveAside(std::string& movedTo, std::string& why) {
  // Named after the time, with a counter above any earlier one of the same
  // second, so the newest always sorts last.
  const long long now = static_cast<long long>(std::time(nullptr));
  std::string base = path_ + ".corrupt-" + std::to_string(now);
  long long n = 1;
  for (const MovedFile& f : movedAsideFiles())
    if (f.time == now) n = std::max(n, f.count + 1);
  std::string target = n == 1 ? base : base + "-" + std::to_string(n);
  while (fileExists(target) || fileExists(target + "-wal")) target = base + "-" + std::to_string(++n);
  if (std::rename(path_.c_str(), target.c_str()) != 0) {
    why = std::strerror(errno);
    return false;
  }
  // The WAL keeps its name relative to the database so the moved copy opens
  // with its last transactions; the -shm index is rebuilt from the WAL.
  for (const char* suffix : {"-wal", "-shm"}) {
    std::string side = path_ + suffix;
    if (fileExists(side)) std::rename(side.c_str(), (target + suffix).c_str());
  }
  movedTo = target;
  return true;
}

// The stores moved aside beside path_, oldest first (by the time and counter
// in their names: PATH.corrupt-TIME or PATH.corrupt-TIME-N).
std::vector<PrefStore::MovedFile> PrefStore::movedAsideFiles() const {
  std::string::size_type slash = path_.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path_.substr(0, slash);
  const std::string prefix = (slash == std::string::npos ? path_ : path_.substr(slash + 1)) + ".corrupt-";
  std::vector<MovedFile> found;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return found;
  while (dirent* ent = ::readdir(d)) {
    std::string name = ent->d_name;
    if (name.rfind(prefix, 0) != 0) continue;
    std::string rest = name.substr(prefix.size());
    char* end = nullptr;
    long long t = std::strtoll(rest.c_str(), &end, 10);
    long long n = 1;
    if (end == rest.c_str()) continue;
    if (*end == '-' && std::isdigit(static_cast<unsigned char>(end[1]))) n = std::strtoll(end + 1, &end, 10);
    if (*end != '\0') continue;  // a -wal or -shm file, or not ours
    found.push_back({t, n, (slash == std::string::npos ? "" : dir + "/") + name});
  }
  ::closedir(d);
  std::sort(found.begin(), found.end(),
            [](const MovedFile& a, const MovedFile& b) { return a.time != b.time ? a.time < b.time : a.count < b.count; });
  return found;
}

// Keeps the newest kKeptMovedAside moved-aside stores and removes older ones
// with their side files.
void PrefStore::pruneMovedAside() const {
  std::vector<MovedFile> found = movedAsideFiles();
  for (size_t i = 0; i + kKeptMovedAside < found.size(); ++i) {
    for (const char* suffix : {"", "-wal", "-shm"}) ::unlink((found[i].path + suffix).c_str());
  }
}

void PrefStore::useRows(std::vector<Entry>& rows) {
  cache_.clear();
  index_.clear();
  for (auto& e : rows) insert(std::move(e));
  rows.clear();
}

void PrefStore::open() {
  std::vector<Entry> rows;
  OpenResult r = tryOpen(false, false, rows);
  auto logSkipped = [this] {
    const size_t shown = std::min<size_t>(skipped_.size(), 10);
    for (size_t i = 0; i < shown; ++i) logLine("Preferences store at " + path_ + ": skipped " + skipped_[i] + ".");
    if (skipped_.size() > shown)
      logLine("Preferences store at " + path_ + ": skipped " + std::to_string(skipped_.size() - shown) +
              " more unreadable rows.");
    skipped_.clear();
  };
  if (r.kind == OpenResult::ok) {
    useRows(rows);
    logSkipped();
    return;
  }
  if (isMemory()) {
    logLine("Preferences store could not be created in memory (" + r.reason + "); preferences will not be kept.");
    writable_ = false;
    why_ = r.reason;
    writeFailing_ = true;
    return;
  }
  if (r.kind == OpenResult::damaged) {
    std::string movedTo, why;
    if (!moveAside(movedTo, why)) {
      // Kept where it is, unread: nothing is ever written into it.
      logLine("Preferences store at " + path_ + " was unreadable (" + r.reason + ") and could not be moved aside (" + why +
              "); changes will not be saved this session.");
      writable_ = false;
      haveFileValues_ = false;
      writeFailing_ = true;
      why_ = "the store is damaged and could not be moved aside (" + why + ")";
      return;
    }
    movedAside_ = movedTo;
    pruneMovedAside();
    OpenResult fresh = tryOpen(false, false, rows);
    if (fresh.kind == OpenResult::ok) {
      logLine("Preferences store at " + path_ + " was unreadable (" + r.reason + ") and was moved to " + movedTo +
              "; starting fresh.");
      useRows(rows);
      return;
    }
    logLine("Preferences store at " + path_ + " was unreadable (" + r.reason + ") and was moved to " + movedTo +
            ", but a fresh one could not be created (" + fresh.reason +
            "); changes are kept in memory and saved when writing works again.");
    writable_ = false;
    writeFailing_ = true;
    why_ = fresh.reason;
    return;
  }

  // Unavailable: the file stays. Its values are read if they can be, and
  // changes wait in memory until it takes them.
  writable_ = false;
  writeFailing_ = true;
  why_ = r.reason;
  if (!fileExists(path_)) {
    logLine("Preferences store at " + path_ + " could not be created (" + r.reason +
            "); changes are kept in memory and saved when writing works again.");
    return;
  }
  OpenResult ro = tryOpen(true, false, rows);
  if (ro.kind != OpenResult::ok) ro = tryOpen(true, true, rows);
  if (ro.kind == OpenResult::ok) {
    useRows(rows);
    logLine("Preferences store at " + path_ + " cannot be written (" + r.reason +
            "); its values were read, and changes are kept in memory and saved when writing works again.");
    logSkipped();
    return;
  }
  haveFileValues_ = false;
  logLine("Preferences store at " + path_ + " could not be read (" + r.reason +
          "); it is left as it is and changes will not be saved this session.");
}

// Opens the file again for writing after it could not be written at open.
// Values in memory win over the file's; a file whose values were never read
// is only written into while it holds none.
bool PrefStore::reopen() {
  if (writable_) return true;
  if (isMemory()) return false;
  std::vector<Entry> rows;
  OpenResult r = tryOpen(false, false, rows);
  if (r.kind != OpenResult::ok) {
    why_ = r.reason;
    return false;
  }
  if (!haveFileValues_ && !rows.empty()) {
    closeDb();
    why_ = "the saved progress could not be read at start; restart the game to play on with it";
    return false;
  }
  for (auto& e : rows)
    if (!find(e.key)) insert(std::move(e));  // written meanwhile by someone else
  writable_ = true;
  haveFileValues_ = true;
  for (const auto& [key, e] : cache_) unsaved_.insert(key);  // the file may miss any of them
  return true;
}

PrefStore::Entry* PrefStore::find(const std::string& key) const {
  auto it = index_.find(std::string_view(key));
  return it == index_.end() ? nullptr : it->second;
}

PrefStore::Entry& PrefStore::insert(Entry e) {
  std::string key = e.key;
  auto [it, added] = cache_.insert_or_assign(std::move(key), std::move(e));
  if (added) index_.emplace(std::string_view(it->first), &it->second);
  return it->second;
}

int32_t PrefStore::getInt(const std::string& key) const {
  const Entry* e = find(key);
  if (!e) return 0;
  return e->isFloat ? toInt(e->f) : e->i;
}

float PrefStore::getFloat(const std::string& key) const {
  const Entry* e = find(key);
  if (!e) return 0.0f;
  return e->isFloat ? e->f : static_cast<float>(e->i);
}

bool PrefStore::hasKey(const std::string& key) const { return find(key) != nullptr; }

std::optional<int32_t> PrefStore::peekInt(const std::string& path, const std::string& key) {
  if (path.empty() || path == ":memory:" || !fileExists(path)) return std::nullopt;
  // With no write-ahead log beside it the file holds every value: opened as
  // immutable, SQLite makes no -shm or -wal file next to it. A log that is
  // there (the game is running) is read through as usual.
  std::string uri = "file:";
  for (char c : path) {
    if (c == '%' || c == '?' || c == '#') {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
      uri += hex;
    } else {
      uri += c;
    }
  }
  uri += fileExists(path + "-wal") ? "?mode=ro" : "?mode=ro&immutable=1";
  sqlite3* db = nullptr;
  std::optional<int32_t> out;
  if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 500);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT kind, ival, fval FROM prefs WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
      if (sqlite3_step(st) == SQLITE_ROW) {
        const int kind = sqlite3_column_int(st, 0);
        const sqlite3_int64 v = sqlite3_column_int64(st, 1);
        if (kind == kKindInt && sqlite3_column_type(st, 1) == SQLITE_INTEGER && v >= std::numeric_limits<int32_t>::min() &&
            v <= std::numeric_limits<int32_t>::max())
          out = static_cast<int32_t>(v);
        else if (kind == kKindFloat && sqlite3_column_type(st, 2) == SQLITE_FLOAT)
          out = toInt(static_cast<float>(sqlite3_column_double(st, 2)));
      }
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return out;
}

bool PrefStore::setInt(const std::string& key, int32_t v) {
  Entry* e = find(key);
  if (e && !e->isFloat && e->i == v) return (unsaved_.count(key) ? retry() : true) && storageProblem_.empty();
  if (!e) e = &insert(Entry{key, false, v, 0.0f});
  e->isFloat = false;
  e->i = v;
  e->f = 0.0f;
  return write(*e) && storageProblem_.empty();
}

bool PrefStore::setFloat(const std::string& key, float v) {
  Entry* e = find(key);
  if (e && e->isFloat && bitsOf(e->f) == bitsOf(v)) return (unsaved_.count(key) ? retry() : true) && storageProblem_.empty();
  if (!e) e = &insert(Entry{key, true, 0, v});
  e->isFloat = true;
  e->i = 0;
  e->f = v;
  return write(*e) && storageProblem_.empty();
}

bool PrefStore::upsertRow(const Entry& e) {
  sqlite3_bind_text(upsert_, 1, e.key.data(), static_cast<int>(e.key.size()), SQLITE_STATIC);
  sqlite3_bind_int(upsert_, 2, e.isFloat ? kKindFloat : kKindInt);
  if (e.isFloat) {
    sqlite3_bind_null(upsert_, 3);
    // Every float is exact as a double. SQLite keeps NaN as NULL (read back as
    // NaN) and -0.0 as 0, so those two come back as quiet NaN and +0.0 after a
    // reopen; within a session the cache holds the exact bits.
    sqlite3_bind_double(upsert_, 4, static_cast<double>(e.f));
  } else {
    sqlite3_bind_int(upsert_, 3, e.i);
    sqlite3_bind_null(upsert_, 4);
  }
  int rc = sqlite3_step(upsert_);
  sqlite3_reset(upsert_);
  sqlite3_clear_bindings(upsert_);
  if (rc != SQLITE_DONE) return false;
  ++writes_;
  return true;
}

void PrefStore::failing(const std::string& why) {
  why_ = why;
  if (writeFailing_) return;
  writeFailing_ = true;
  logLine("Preferences could not be saved to " + path_ + " (" + why +
          "); changes are kept in memory and saved when writing works again.");
}

// The cache already holds the new value. A failed write leaves it there so the
// game goes on with what the player did, says so once, and keeps the key to
// be written again with the next write that succeeds (or the next retry).
bool PrefStore::write(const Entry& e) {
  if (!writable_) {
    unsaved_.insert(e.key);
    if (!reopen()) return false;
    return flushUnsaved();
  }
  if (!upsert_) return true;
  if (upsertRow(e)) {
    unsaved_.erase(e.key);
    return unsaved_.empty() && !writeFailing_ ? true : flushUnsaved();
  }
  unsaved_.insert(e.key);
  failing(sqlite3_errmsg(db_));
  return false;
}

bool PrefStore::flushUnsaved() {
  if (!writable_ || !upsert_) return false;
  while (!unsaved_.empty()) {
    auto it = unsaved_.begin();
    const Entry* entry = find(*it);
    if (entry && !upsertRow(*entry)) {
      failing(sqlite3_errmsg(db_));
      return false;  // still failing
    }
    unsaved_.erase(it);
  }
  if (writeFailing_) {
    writeFailing_ = false;
    why_.clear();
    logLine("Preferences are being saved to " + path_ + " again.");
  }
  return true;
}

void PrefStore::setStorageProblem(std::string why) { storageProblem_ = std::move(why); }

bool PrefStore::retry() {
  if (writable_ && !writeFailing_ && unsaved_.empty()) return true;
  if (!writable_ && !reopen()) return false;
  return flushUnsaved();
}

PrefStore::Status PrefStore::status() const {
  Status st;
  st.saving = writable_ && !writeFailing_ && unsaved_.empty();
  if (!st.saving) st.why = why_.empty() ? "writing failed" : why_;
  if (st.saving && !storageProblem_.empty()) {
    st.saving = false;
    st.why = storageProblem_;
  }
  st.movedAside = movedAside_;
  return st;
}

std::string PrefStore::statusLine() const {
  Status st = status();
  std::string line;
  if (!st.saving) line = "saving not possible: " + oneLine(st.why);
  if (!st.movedAside.empty())
    line += (line.empty() ? "" : "; ") + std::string("progress was damaged and moved aside to ") + st.movedAside;
  return line.empty() ? "ok" : line;
}

std::string PrefStore::notice() const {
  if (movedAside_.empty() && writable_ && !writeFailing_ && unsaved_.empty() && storageProblem_.empty())
    return {};  // every frame: no copies
  Status st = status();
  std::string text;
  if (!st.movedAside.empty())
    text = "Your saved progress was damaged and could not be read, so the game started fresh. The old file is kept at " +
           st.movedAside + ".";
  if (!st.saving) {
    if (!text.empty()) text += " ";
    text += "Progress cannot be saved right now (" + oneLine(st.why) +
            "). It is kept while the game runs and saved as soon as that works again.";
  }
  return text;
}

std::vector<PrefStore::Entry> PrefStore::dump() const {
  std::vector<Entry> out;
  out.reserve(cache_.size());
  for (const auto& [key, e] : cache_) out.push_back(e);
  return out;
}

void PrefStore::checkpoint() {
  if (isMemory()) return;
  retry();
  if (!db_ || !writable_) return;
  int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  if (rc == SQLITE_OK) {
    walPages_ = 0;
  } else if ((rc & 0xff) != SQLITE_BUSY) {
    logLine("Preferences store at " + path_ + " could not be checkpointed (" + sqlite3_errmsg(db_) + ").");
  }
}

void PrefStore::idle() {
  if (isMemory()) return;
  if (walBytes() > kCheckpointBytes) {
    checkpoint();
    if (walBytes() > kCheckpointBytes) walPages_ = 0;  // busy or failing: wait for the next commit's count
  }
  if (!(writable_ && !writeFailing_ && unsaved_.empty())) {
    double now = steadySeconds();
    if (now >= nextRetry_) {
      nextRetry_ = now + 2.0;
      retry();
    }
  }
}

}  // namespace eng
