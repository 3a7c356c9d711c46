// The preference store: typed int and float values by string key, backed by
// one SQLite file. A missing key reads 0. A set that changes a value is on
// disk when it returns; a set of an unchanged value does no I/O. Only a file
// SQLite finds damaged (not a database, corrupt, failing its quick check) or
// that is not a preferences store is moved aside (one log line; the newest
// few such files are kept) and a fresh store used. A file that cannot be
// written for any other reason (full disk, I/O error, read-only, locked,
// permissions) stays where it is: its values are read (read-only if need be),
// changes are kept in memory and written once the file takes them again. One
// unreadable row is skipped with a log line. The file is readable by its
// owner only.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

class Log;

class PrefStore {
 public:
  // path: the database file; ":memory:" keeps everything in memory.
  explicit PrefStore(const std::string& path, Log* log = nullptr);
  ~PrefStore();
  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;

  // Reads never touch the disk. A key last written with the other type reads
  // converted: a float read as an int truncates toward zero and saturates at
  // the int32 range (NaN reads 0); an int read as a float is the nearest float.
  int32_t getInt(const std::string& key) const;
  float getFloat(const std::string& key) const;
  bool hasKey(const std::string& key) const;
  // A set replaces the key's value and type. Unchanged means same type and the
  // same value (floats compared bit for bit). If the write fails (disk full)
  // one line goes to the log, the value is kept in memory and written again
  // once a later write, retry() or checkpoint() succeeds. Returns whether the
  // value is durable (false while it waits in memory; status() says why).
  bool setInt(const std::string& key, int32_t v);
  bool setFloat(const std::string& key, float v);

  // Whether saving works, and what happened to the file at open.
  struct Status {
    bool saving = true;      // every value set so far is on disk
    std::string why;         // when not: the reason, e.g. "database or disk is full"
    std::string movedAside;  // a damaged store moved here at open, else empty
  };
  Status status() const;
  // One line: "ok", "saving not possible: WHY", or "progress was damaged and
  // moved aside to PATH" (both joined with "; " when both hold).
  std::string statusLine() const;
  // What the player is told, in a sentence or two; empty when all is well.
  std::string notice() const;
  // When the folder the store lives in is not kept beyond this run (a browser
  // that keeps no storage for the page), the platform says why here; saving
  // then counts as not possible. Empty: the folder is kept.
  void setStorageProblem(std::string why);
  // Tries at once to write what waits in memory (reopening the file if it
  // could not be written at open). Returns status().saving.
  bool retry();
  // Between frames: folds the write-ahead log into the database once it
  // passes kCheckpointBytes, and retries waiting writes now and then.
  void idle();
  static constexpr long long kCheckpointBytes = 1 << 20;
  // Moved-aside stores kept beside the store; older ones are removed.
  static constexpr int kKeptMovedAside = 3;

  struct Entry {
    std::string key;
    bool isFloat;
    int32_t i;
    float f;
  };
  std::vector<Entry> dump() const;  // sorted by key
  // One int from a store file opened read-only, without taking it over: no
  // file is created, nothing is moved aside or written. Empty when the file
  // is missing or unreadable, or the key is not in it; a float reads as getInt.
  static std::optional<int32_t> peekInt(const std::string& path, const std::string& key);
  // Folds the write-ahead log into the database (scene loads, quitting).
  void checkpoint();
  const std::string& path() const { return path_; }
  // Where a damaged store was moved, if that happened at open.
  const std::string& movedAside() const { return movedAside_; }
  // How much the write-ahead log has grown since the last checkpoint.
  long long walBytes() const { return walPages_ * pageSize_; }
  // Number of writes that reached SQLite (for tests and benchmarks).
  uint64_t writes() const { return writes_; }

 public:
  struct OpenResult;  // why an open failed (PrefStore.cpp)

 private:
  void open();
  OpenResult tryOpen(bool readOnly, bool immutable, std::vector<Entry>& rows);
  OpenResult checkAndRead(bool readOnly, std::vector<Entry>& rows);
  bool moveAside(std::string& movedTo, std::string& why);
  struct MovedFile {
    long long time, count;
    std::string path;
  };
  std::vector<MovedFile> movedAsideFiles() const;
  void pruneMovedAside() const;
  void closeDb();
  void logLine(const std::string& line) const;
  bool isMemory() const;
  void useRows(std::vector<Entry>& rows);
  bool reopen();
  bool write(const Entry& e);
  bool upsertRow(const Entry& e);
  Entry* find(const std::string& key) const;
  Entry& insert(Entry e);
  bool flushUnsaved();
  void failing(const std::string& why);
  std::string path_;
  Log* log_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  std::map<std::string, Entry, std::less<>> cache_;
  // Hash index over cache_'s keys (std::map nodes never move): the per-frame
  // reads and unchanged sets cost one hash instead of a walk through keys that
  // share long prefixes.
  std::unordered_map<std::string_view, Entry*> index_;
  std::string movedAside_;
  uint64_t writes_ = 0;
  bool writeFailing_ = false;   // a failed write was logged; quiet until one succeeds
  std::string why_;             // why writing fails (empty while it works)
  std::string storageProblem_;  // why the folder itself is not kept (setStorageProblem)
  // The file could not be written at open: writes wait until reopen() works.
  bool writable_ = true;
  // The values in memory hold what the file held at open (read, or it was
  // empty); only then may waiting values be written into it later.
  bool haveFileValues_ = true;
  double nextRetry_ = 0;    // steady-clock seconds of the next retry from idle()
  double nextReopen_ = 0;   // the earliest time a set may try to reopen the file
  long long walPages_ = 0;  // pages in the write-ahead log after the last commit
  long long pageSize_ = 4096;
  std::set<std::string> unsaved_;     // keys whose last value has not reached SQLite
  std::vector<std::string> skipped_;  // rows the last read could not use
};

}  // namespace eng
