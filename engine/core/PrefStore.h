// The preference store: typed int and float values by string key, backed by
// one SQLite file. A missing key reads 0. A set that changes a value is on
// disk when it returns; a set of an unchanged value does no I/O. A file that
// cannot be opened or read as a store is moved aside (one log line) and a
// fresh store is used. The file is readable by its owner only.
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
  // once a later write or checkpoint() succeeds.
  void setInt(const std::string& key, int32_t v);
  void setFloat(const std::string& key, float v);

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
  // Where a corrupt store was moved, if that happened at open.
  const std::string& movedAside() const { return movedAside_; }
  // Number of writes that reached SQLite (for tests and benchmarks).
  uint64_t writes() const { return writes_; }

 private:
  void open();
  // 0 opened, 1 unreadable (move aside), 2 busy; reason says why.
  int tryOpen(bool memory, std::string& reason);
  int openChecked(bool memory, std::string& reason);
  bool moveAside(std::string& movedTo, std::string& why);
  void closeDb();
  void logLine(const std::string& line) const;
  bool isMemory() const;
  void write(const Entry& e);
  bool upsertRow(const Entry& e);
  Entry* find(const std::string& key) const;
  Entry& insert(Entry e);
  void flushUnsaved();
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
  bool writeFailing_ = false;  // a failed write was logged; quiet until one succeeds
  std::set<std::string> unsaved_;  // keys whose last value has not reached SQLite
};

}  // namespace eng
