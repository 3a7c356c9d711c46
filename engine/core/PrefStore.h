// The preference store: typed int and float values by string key, backed by
// one SQLite file. A missing key reads 0. A set that changes a value is on
// disk when it returns; a set of an unchanged value does no I/O. A file that
// cannot be opened or read as a store is moved aside (one log line) and a
// fresh store is used. The file is readable by its owner only.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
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

  int32_t getInt(const std::string& key) const;
  float getFloat(const std::string& key) const;
  bool hasKey(const std::string& key) const;
  void setInt(const std::string& key, int32_t v);
  void setFloat(const std::string& key, float v);

  struct Entry {
    std::string key;
    bool isFloat;
    int32_t i;
    float f;
  };
  std::vector<Entry> dump() const;  // sorted by key
  // Folds the write-ahead log into the database (scene loads, quitting).
  void checkpoint();
  const std::string& path() const { return path_; }
  // Where a corrupt store was moved, if that happened at open.
  const std::string& movedAside() const { return movedAside_; }
  // Number of writes that reached SQLite (for tests and benchmarks).
  uint64_t writes() const { return writes_; }

 private:
  void open();
  void write(const Entry& e);
  std::string path_;
  Log* log_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  std::map<std::string, Entry, std::less<>> cache_;
  std::string movedAside_;
  uint64_t writes_ = 0;
};

}  // namespace eng
