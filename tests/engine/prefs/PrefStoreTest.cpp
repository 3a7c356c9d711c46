/*
 * Exercises a key-value store of ints and floats kept in an SQLite database, through its calls,
 * its files on disk and its log lines. The usual path is to open a store in a temporary folder,
 * set values, destroy the store, open it again and compare. Destroying a store ends its session,
 * so scopes and reset() calls mark where the next open has to rely on the files alone. The fixture
 * holds the folder, the path and a log that several sessions share, which is why some tests count
 * lines across opens and others clear it. Trouble is provoked for real: children killed or
 * limited, files overwritten, a tiny tmpfs filled, or an SQLite file layer that refuses writes.
 */
#include "engine/core/PrefStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <random>

#include "engine/core/Log.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using eng::Log;
using eng::PrefStore;

namespace {

// Stores hold a pointer to log_, so they must not outlive the fixture; the tests keep them as
// locals, which are gone before the fixture's members are destroyed.
class PrefStoreTest : public ::testing::Test {
 protected:
  // Only names the file. Nothing is created until a store opens, so a test can first write its own
  // file there or point path_ somewhere else.
  void SetUp() override { path_ = dir_ + "/prefs.db"; }

  std::unique_ptr<PrefStore> open() { return std::make_unique<PrefStore>(path_, &log_); }

  // A file that is missing counts as 0 bytes, so the size of a -wal file can be asked for whether
  // or not it exists at that moment.
  static uintmax_t sizeOf(const std::string& p) {
    std::error_code ec;
    auto n = fs::file_size(p, ec);
    return ec ? 0 : n;
  }
  // A file that cannot be opened reads as an empty string, just like an empty file, so callers
  // that care about existence check it separately.
  static std::string readAll(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The stream is a temporary, closed at the end of the statement, so the bytes are in the file
  // before the caller goes on to open a store on it.
  static void writeAll(const std::string& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
  }
  // A failed stat is recorded as a test failure and yields 0, because st is zeroed first.
  static unsigned modeOf(const std::string& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 0777;
  }
  // Must stay declared before dir_, whose initialiser calls tmp_.path(); members are initialised
  // in declaration order.
  furrow::test::TempDir tmp_{"prefs"};
  std::string dir_ = tmp_.path();
  std::string path_;
  Log log_;
};

// isFloat decides which of i and f counts; the other is left at 0 and not compared.
struct Value {
  std::string key;
  bool isFloat;
  int32_t i;
  float f;
};

// Covers the int32 limits, a stored zero (which hasKey must tell from an absent key), an empty
// key, a non-ASCII key, a 300 character key and a key with a NUL in it. That last one needs the
// explicit length 10, or the string would stop at "nul". Keys must be unique, because the round
// trip test expects one write and one dump entry for each row.
const Value kValues[] = {
    {"TotalScore", false, 27000, 0},
    {"privace_once", false, 1, 0},
    {"lvl_lockstate12", false, -1, 0},
    {"min", false, std::numeric_limits<int32_t>::min(), 0},
    {"max", false, std::numeric_limits<int32_t>::max(), 0},
    {"zero", false, 0, 0},
    {"", false, 7, 0},
    {"key with spaces and \xc3\xa9", false, 42, 0},
    {std::string(300, 'k'), false, 3, 0},
    {std::string("nul\0inside", 10), false, 9, 0},
    {"Volume", true, 0, 0.35f},
    {"Music", true, 0, 1.0f},
    {"tiny", true, 0, std::numeric_limits<float>::denorm_min()},
    {"huge", true, 0, -std::numeric_limits<float>::max()},
    {"inf", true, 0, std::numeric_limits<float>::infinity()},
    {"third", true, 0, 1.0f / 3.0f},
};

// Run once on the store that did the sets and once on a reopened one, so a value that is right in
// memory but wrong on disk shows up in the second run.
void expectValues(const PrefStore& s) {
  for (const Value& v : kValues) {
    SCOPED_TRACE(v.key);
    EXPECT_TRUE(s.hasKey(v.key));
    if (v.isFloat) {
      // Compares bits, not numbers, so a changed sign of zero or a slightly rounded value cannot
      // pass as equal.
      EXPECT_EQ(std::bit_cast<uint32_t>(s.getFloat(v.key)), std::bit_cast<uint32_t>(v.f));
    } else {
      EXPECT_EQ(s.getInt(v.key), v.i);
    }
  }
}

TEST_F(PrefStoreTest, ValuesRoundTripAndPersistAcrossReopen) {
  {
    auto s = open();
    for (const Value& v : kValues) {
      if (v.isFloat) {
        s->setFloat(v.key, v.f);
      } else {
        s->setInt(v.key, v.i);
      }
    }
    expectValues(*s);
    // Each key is new to the store, so each set has to count as one write.
    EXPECT_EQ(s->writes(), std::size(kValues));
  }
  // The first store was closed by its scope, so these values come from the file.
  auto s = open();
  expectValues(*s);
  EXPECT_EQ(s->movedAside(), "");
  EXPECT_TRUE(log_.all().empty());

  auto d = s->dump();
  ASSERT_EQ(d.size(), std::size(kValues));
  // Strictly increasing keys prove two things at once: the dump is sorted by key and holds no key
  // twice.
  for (size_t n = 1; n < d.size(); ++n) EXPECT_LT(d[n - 1].key, d[n].key);
  for (const auto& e : d) {
    if (e.key == "Volume") {
      EXPECT_TRUE(e.isFloat);
      EXPECT_EQ(e.f, 0.35f);
    }
    if (e.key == "TotalScore") {
      EXPECT_FALSE(e.isFloat);
      EXPECT_EQ(e.i, 27000);
    }
  }
}

TEST_F(PrefStoreTest, MissingKeysReadZeroAndKeysAreCaseSensitive) {
  auto s = open();
  EXPECT_FALSE(s->hasKey("FirstTime"));
  EXPECT_EQ(s->getInt("FirstTime"), 0);
  EXPECT_EQ(s->getFloat("FirstTime"), 0.0f);
  s->setInt("FirstTime", 1);
  s->setFloat("Volume", 0.5f);
  EXPECT_TRUE(s->hasKey("FirstTime"));
  EXPECT_FALSE(s->hasKey("firsttime"));
  // A trailing space makes a different key, so keys are not trimmed.
  EXPECT_FALSE(s->hasKey("FirstTime "));
  EXPECT_EQ(s->getInt("FIRSTTIME"), 0);
  EXPECT_EQ(s->getFloat("volume"), 0.0f);
  // Only the two sets created entries; asking for missing keys, or for the same name in another
  // case, added none.
  EXPECT_EQ(s->dump().size(), 2u);
}

TEST_F(PrefStoreTest, ReadingTheOtherTypeConverts) {
  auto s = open();
  // Floats read as ints drop the fraction towards zero (-2.9 gives -2), clamp to the int32 limits
  // when out of range, and give 0 for NaN. A plain C++ cast would be undefined for the last four
  // cases, so the store has to test for them first.
  struct Case {
    float stored;
    int32_t asInt;
  } floats[] = {{2.9f, 2},
                {-2.9f, -2},
                {0.5f, 0},
                {1e20f, std::numeric_limits<int32_t>::max()},
                {-1e20f, std::numeric_limits<int32_t>::min()},
                {std::numeric_limits<float>::infinity(), std::numeric_limits<int32_t>::max()},
                {std::numeric_limits<float>::quiet_NaN(), 0}};
  // All cases reuse one key, so each pass also checks that the previous value was replaced.
  for (const Case& c : floats) {
    s->setFloat("f", c.stored);
    EXPECT_EQ(s->getInt("f"), c.asInt) << c.stored;
  }
  // 16777217 is 2^24 + 1, while a float has 24 significant bits. It lies halfway between two
  // floats and rounds to the even one, 16777216.
  s->setInt("i", 16777217);  // not representable: nearest float
  EXPECT_EQ(s->getFloat("i"), 16777216.0f);
  s->setInt("i", -3);
  EXPECT_EQ(s->getFloat("i"), -3.0f);

  // A set replaces the type too, even when the number is the same, and the
  // type survives a reopen.
  s->setInt("Volume", 1);
  // Counting from here isolates the one write below: 1 and 1.0f are equal as numbers, so a store
  // that compared only the number would skip it.
  uint64_t before = s->writes();
  s->setFloat("Volume", 1.0f);
  EXPECT_EQ(s->writes(), before + 1);
  // Closes the old store first. Assigning open() directly would create the new one while the old
  // was still open.
  s.reset();
  s = open();
  auto d = s->dump();
  auto it = std::find_if(d.begin(), d.end(), [](const auto& e) { return e.key == "Volume"; });
  ASSERT_NE(it, d.end());
  EXPECT_TRUE(it->isFloat);
  EXPECT_EQ(it->f, 1.0f);
}

TEST_F(PrefStoreTest, UnchangedSetDoesNoWrite) {
  auto s = open();
  s->setInt("TotalScore", 100);
  s->setFloat("Volume", 0.25f);
  // NaN is not equal to itself, so a comparison by number would see a change at each repeat and
  // write 100 times in the loop below.
  s->setFloat("nan", std::numeric_limits<float>::quiet_NaN());
  s->setFloat("zero", 0.0f);
  EXPECT_EQ(s->writes(), 4u);
  // File sizes serve as a second witness beside writes(): a write that the counter missed would
  // still make the log grow.
  const auto walSize = sizeOf(path_ + "-wal");
  const auto dbSize = sizeOf(path_);
  EXPECT_GT(walSize, 0u);

  for (int n = 0; n < 100; ++n) {
    s->setInt("TotalScore", 100);
    s->setFloat("Volume", 0.25f);
    s->setFloat("nan", std::numeric_limits<float>::quiet_NaN());  // same bits
    s->setFloat("zero", 0.0f);
  }
  EXPECT_EQ(s->writes(), 4u);
  EXPECT_EQ(sizeOf(path_ + "-wal"), walSize);
  EXPECT_EQ(sizeOf(path_), dbSize);

  // Changes that compare equal as numbers are still changes.
  s->setFloat("zero", -0.0f);
  // 0.0f and -0.0f compare equal but differ in the sign bit, so this is the fifth write.
  EXPECT_EQ(s->writes(), 5u);
  s->setInt("TotalScore", 101);
  EXPECT_EQ(s->writes(), 6u);
  EXPECT_GT(sizeOf(path_ + "-wal"), walSize);

  // Values loaded at open count as known: setting them again costs nothing.
  s.reset();
  s = open();
  s->setInt("TotalScore", 101);
  s->setFloat("Volume", 0.25f);
  s->setFloat("nan", std::numeric_limits<float>::quiet_NaN());
  // The counter belongs to one store object and starts from 0 at open, so it shows here that the
  // three repeated sets wrote nothing.
  EXPECT_EQ(s->writes(), 0u);
  // Needs isnan because EXPECT_EQ on two NaNs fails.
  EXPECT_TRUE(std::isnan(s->getFloat("nan")));
}

TEST_F(PrefStoreTest, CheckpointFoldsTheLogIntoTheDatabase) {
  auto s = open();
  for (int n = 0; n < 50; ++n) s->setInt("lvl_lockstate" + std::to_string(n), 1);
  EXPECT_GT(sizeOf(path_ + "-wal"), 0u);
  s->checkpoint();
  // Holds whether the log was cut to zero length or removed, as sizeOf gives 0 for both.
  EXPECT_EQ(sizeOf(path_ + "-wal"), 0u);
  s->setInt("lvl_lockstate0", 0);  // still writable after a checkpoint
  s->checkpoint();
  s.reset();
  // With the side files deleted, the values read below can come only from the main database file,
  // which is the proof that the checkpoint moved them there. Removing a file that is already gone
  // is not an error.
  fs::remove(path_ + "-wal");
  fs::remove(path_ + "-shm");
  s = open();
  EXPECT_EQ(s->getInt("lvl_lockstate0"), 0);
  EXPECT_EQ(s->getInt("lvl_lockstate49"), 1);
  EXPECT_TRUE(log_.all().empty());
}

// WAL auto-checkpoint would stall a write every 1000 pages; with it off the
// log only grows until checkpoint() (each commit appends at least one page).
TEST_F(PrefStoreTest, LogIsNotCheckpointedAutomatically) {
  auto s = open();
  const int commits = 1100;
  // n + 1 differs at each step, so no set is skipped as unchanged and each one is a commit.
  for (int n = 0; n < commits; ++n) s->setInt("TotalScore", n + 1);
  // One 4096 byte page for each commit is the lower bound, 1100 * 4096 = 4505600 bytes; a log that
  // had been folded in along the way and restarted would be smaller.
  EXPECT_GE(sizeOf(path_ + "-wal"), static_cast<uintmax_t>(commits) * 4096);
  EXPECT_EQ(s->writes(), static_cast<uint64_t>(commits));
}

// Between frames the log is folded in once it passes about 1 MiB, so it
// stays small however many values change.
TEST_F(PrefStoreTest, IdleFoldsTheLogInOnceItPassesTheLimit) {
  auto s = open();
  uintmax_t largest = 0;
  // 600 commits of at least one 4096 byte page come to 2457600 bytes, well past the limit, so the
  // bound below can hold only if idle() really folds the log in.
  for (int n = 0; n < 600; ++n) {
    s->setInt("TotalScore", n + 1);
    s->idle();
    largest = std::max(largest, sizeOf(path_ + "-wal"));
  }
  EXPECT_GT(largest, 0u);
  // The size is sampled after idle(), and the extra 64 KiB leaves room for a few commits beyond
  // the limit.
  EXPECT_LE(largest, static_cast<uintmax_t>(PrefStore::kCheckpointBytes) + 64 * 1024);
  s.reset();
  // Checks that folding lost nothing: the last value set was 599 + 1.
  EXPECT_EQ(open()->getInt("TotalScore"), 600);
}

TEST_F(PrefStoreTest, StoreAlreadyOpenElsewhereIsNotMovedAside) {
  auto first = open();
  first->setInt("TotalScore", 10);
  // Opened while the first store is still alive. A store in use must not be mistaken for a damaged
  // one, and the value just set must be visible to it.
  auto second = open();
  EXPECT_EQ(second->movedAside(), "");
  EXPECT_EQ(second->getInt("TotalScore"), 10);
  second->setInt("Env", 1);
  // The second store still holds the 10 it loaded. That 11 is found at the end shows that neither
  // its set of another key nor its closing wrote the old value back.
  first->setInt("TotalScore", 11);
  first.reset();
  second.reset();
  auto s = open();
  EXPECT_EQ(s->getInt("TotalScore"), 11);
  EXPECT_EQ(s->getInt("Env"), 1);
  EXPECT_TRUE(log_.all().empty());
}

TEST_F(PrefStoreTest, UncreatableStoreRunsInMemory) {
  // A regular file stands where a folder is needed, so the path cannot be created, and this holds
  // for root as well, unlike a folder with tight permissions.
  writeAll(dir_ + "/file", "not a folder");
  path_ = dir_ + "/file/prefs.db";
  auto s = open();
  EXPECT_EQ(s->movedAside(), "");
  ASSERT_EQ(log_.all().size(), 1u);
  EXPECT_NE(log_.all()[0].find("could not be created"), std::string::npos) << log_.all()[0];
  s->setInt("TotalScore", 4);
  s->checkpoint();
  EXPECT_EQ(s->getInt("TotalScore"), 4);
  EXPECT_EQ(readAll(dir_ + "/file"), "not a folder");
  // Still the one line from the open: setting and checkpointing in memory add no complaints.
  EXPECT_EQ(log_.all().size(), 1u);
}

TEST_F(PrefStoreTest, ReportedWritesSurviveSigkill) {
  // What the child sends through the pipe after both sets for an index have returned. It is far
  // below the size up to which pipe writes are atomic, so the parent does not get half a report.
  struct Report {
    int32_t index;
  };
  // The fixed seed repeats the same kill counts from run to run, though the exact instant of the
  // kill still varies.
  std::mt19937 rng(1234);
  int32_t lastCounter = -1;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      // The child logs to its own object; anything it added to log_ would stay in its copy of
      // memory and not reach the parent.
      Log quiet;
      PrefStore s(path_, &quiet);
      // Has no end of its own: the child leaves through SIGKILL or, if the pipe fails, through
      // _exit, and so does not run on into the parent's half of the test.
      for (int32_t i = 0;; ++i) {
        s.setInt("r" + std::to_string(round) + "_" + std::to_string(i), i);
        // Gives each round its own range, so the counter rises across rounds as long as a round
        // stays below a million steps: index 57 in round 3 is 3000057.
        s.setInt("counter", round * 1000000 + i);
        Report r{i};
        if (::write(fds[1], &r, sizeof r) != sizeof r) ::_exit(3);
      }
    }
    ::close(fds[1]);
    // Between 20 and 169 reports.
    const int killAfter = 20 + static_cast<int>(rng() % 150);
    std::vector<int32_t> reported;
    Report r;
    // After the kill the loop goes on reading reports still in the pipe, and these count as
    // promised too. It ends when no write end is open, which is why the parent closed its own copy
    // above.
    while (::read(fds[0], &r, sizeof r) == sizeof r) {
      reported.push_back(r.index);
      if (static_cast<int>(reported.size()) == killAfter) ::kill(pid, SIGKILL);
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Exit code 3, or a crash of another kind, would mean that the child stopped by itself and the
    // round proved nothing.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended early";
    ASSERT_GE(static_cast<int>(reported.size()), killAfter);

    log_.clear();
    // Destroyed at the end of the round, so the parent has no SQLite connection open when it forks
    // again.
    PrefStore s(path_, &log_);
    EXPECT_EQ(s.movedAside(), "");
    EXPECT_TRUE(log_.all().empty());
    const std::string prefix = "r" + std::to_string(round) + "_";
    for (int32_t i : reported) ASSERT_EQ(s.getInt(prefix + std::to_string(i)), i);
    // At most the one write in flight at the kill got further than reported.
    const int32_t last = reported.back();
    // The child may have stored last + 1 and died before reporting it, but it cannot reach last +
    // 2 without reporting last + 1. With last = 80 in round 2, r2_82 must be absent and the
    // counter must be 2000080 or 2000081.
    EXPECT_FALSE(s.hasKey(prefix + std::to_string(last + 2)));
    const int32_t counter = s.getInt("counter");
    EXPECT_GE(counter, round * 1000000 + last);
    EXPECT_LE(counter, round * 1000000 + last + 1);
    EXPECT_GT(counter, lastCounter);
    lastCounter = counter;
    // Earlier rounds are all still there.
    for (int earlier = 0; earlier < round; ++earlier) {
      // Index 0 is reported in each round, since at least 20 reports precede the kill.
      EXPECT_TRUE(s.hasKey("r" + std::to_string(earlier) + "_0"));
    }
    if (round % 2 == 1) s.checkpoint();  // kill both with and without a fresh log
  }
}

// Each case writes a file the store cannot use. The file must be kept byte for
// byte under the new name, one line logged, and a working fresh store used.
struct CorruptCase {
  const char* name;
  void (*make)(const std::string& path);
};

// The fixed seed gives the same 8192 bytes on each run, so a failure in this case can be repeated.
void garbage(const std::string& p) {
  std::mt19937 rng(7);
  std::string bytes(8192, '\0');
  for (char& c : bytes) c = static_cast<char>(rng());
  std::ofstream(p, std::ios::binary) << bytes;
}
// The text names a real key on purpose: the test later expects TotalScore to be absent, so nothing
// may be picked out of the file.
void textFile(const std::string& p) { std::ofstream(p) << "TotalScore=5000\nVolume=1\n"; }
// A sound SQLite file whose prefs table has other columns, so finding a table of that name is not
// enough to accept the file.
void otherSchema(const std::string& p) {
  sqlite3* db = nullptr;
  sqlite3_open(p.c_str(), &db);
  sqlite3_exec(db, "CREATE TABLE prefs(name TEXT, value TEXT); INSERT INTO prefs VALUES('a','b')", nullptr, nullptr,
               nullptr);
  sqlite3_close(db);
}
// A sound SQLite file with no prefs table but someone else's data. It must be moved aside and not
// have a prefs table added to it.
void foreignDatabase(const std::string& p) {
  sqlite3* db = nullptr;
  sqlite3_open(p.c_str(), &db);
  sqlite3_exec(db, "CREATE TABLE scores(v INTEGER); INSERT INTO scores VALUES(1)", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}
void damagedPage(const std::string& p) {
  {
    PrefStore s(p);
    for (int n = 0; n < 400; ++n) s.setInt("lvl_lockstate" + std::to_string(n), n);
    // Brings the rows into the main file first. Pages left in the log would take precedence over
    // the bytes damaged below.
    s.checkpoint();
  }
  std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
  // The first page, with the file header and the schema, stays intact, so the file still opens as
  // a database and the damage shows when the table itself is read.
  f.seekp(4096);  // the table's root page
  f << std::string(64, '\x5a');
}

const CorruptCase kCorrupt[] = {
    {"garbage", garbage},         {"text", textFile}, {"otherSchema", otherSchema}, {"foreignDatabase", foreignDatabase},
    {"damagedPage", damagedPage},
};

TEST_F(PrefStoreTest, UnreadableStoreIsMovedAsideAndAFreshOneUsed) {
  for (const CorruptCase& c : kCorrupt) {
    SCOPED_TRACE(c.name);
    // Starts each case in an empty folder, so files moved aside by the case before cannot satisfy
    // its checks.
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    c.make(path_);
    writeAll(path_ + "-wal", "");  // stray side files go with it
    // Taken after the damage and before the open, as the reference for the byte for byte
    // comparison.
    const std::string original = readAll(path_);
    log_.clear();
    {
      auto s = open();
      const std::string moved = s->movedAside();
      // rfind with position 0 matches only at the start, so this is a test for a prefix.
      ASSERT_EQ(moved.rfind(path_ + ".corrupt-", 0), 0u) << moved;
      // Compared inside EXPECT_TRUE so that a mismatch does not print kilobytes of binary data.
      EXPECT_TRUE(readAll(moved) == original) << "moved file differs from the original";
      EXPECT_TRUE(fs::exists(moved + "-wal"));
      ASSERT_EQ(log_.all().size(), 1u);
      const std::string& line = log_.all()[0];
      EXPECT_EQ(line.rfind("Preferences store at " + path_ + " was unreadable", 0), 0u) << line;
      EXPECT_NE(line.find("moved to " + moved + "; starting fresh."), std::string::npos) << line;
      EXPECT_EQ(line.find('\n'), std::string::npos) << line;

      EXPECT_FALSE(s->hasKey("TotalScore"));
      EXPECT_EQ(s->getInt("TotalScore"), 0);
      s->setInt("TotalScore", 500);
      EXPECT_EQ(s->writes(), 1u);
    }
    auto s = open();
    EXPECT_EQ(s->movedAside(), "");
    EXPECT_EQ(s->getInt("TotalScore"), 500);
    // The log was not cleared between the two opens, so one line in total means that the fresh
    // store opened without complaint.
    EXPECT_EQ(log_.all().size(), 1u);
  }
}

// Rows the store cannot read are skipped one by one, each with a log line
// naming its key; the file stays and every other row is kept.
TEST_F(PrefStoreTest, UnreadableRowsAreSkippedAndTheRestKept) {
  {
    PrefStore s(path_);
    s.setInt("TotalScore", 5000);
    s.setFloat("Volume", 0.5f);
    s.setInt("lvl_lockstate3", 0);
  }
  // The rows go in through plain SQLite after the store has closed, because setInt and setFloat
  // cannot produce them.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
  // Each row breaks one rule: 9999999999 is above the int32 maximum of 2147483647, kind 7 is
  // neither 0 (int) nor 1 (float), and the last two hold text where a number belongs.
  const char* bad[] = {
      "INSERT INTO prefs VALUES('BigInt', 0, 9999999999, NULL)",
      "INSERT INTO prefs VALUES('OddKind', 7, 5, NULL)",
      "INSERT INTO prefs VALUES('TextFloat', 1, NULL, 'loud')",
      "INSERT INTO prefs VALUES('TextInt', 0, 'five', NULL)",
  };
  for (const char* sql : bad) ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  sqlite3_close(db);
  {
    auto s = open();
    EXPECT_EQ(s->movedAside(), "");
    EXPECT_EQ(s->getInt("TotalScore"), 5000);
    EXPECT_EQ(s->getFloat("Volume"), 0.5f);
    EXPECT_TRUE(s->hasKey("lvl_lockstate3"));
    for (const char* k : {"BigInt", "OddKind", "TextFloat", "TextInt"}) {
      EXPECT_FALSE(s->hasKey(k)) << k;
      EXPECT_EQ(std::count_if(log_.all().begin(), log_.all().end(),
                              [&](const std::string& l) {
                                return l.find("skipped the row of key \"" + std::string(k) + "\"") != std::string::npos;
                              }),
                1)
          << k;
    }
    // One line for each bad row and none besides, so the good rows were loaded in silence.
    EXPECT_EQ(log_.all().size(), std::size(bad));
    // Skipped rows do not count as a saving problem.
    EXPECT_EQ(s->statusLine(), "ok");
    // Setting a skipped key replaces the bad row.
    EXPECT_TRUE(s->setInt("BigInt", 1));
  }
  log_.clear();
  auto s = open();
  EXPECT_EQ(s->getInt("BigInt"), 1);
  EXPECT_EQ(s->getInt("TotalScore"), 5000);
  // Three lines instead of four: the row for BigInt was replaced on disk, not just in memory,
  // while the other bad rows are still there and are reported again.
  EXPECT_EQ(log_.all().size(), std::size(bad) - 1);
}

// At most a few moved-aside stores are kept: the newest ones.
TEST_F(PrefStoreTest, OnlyTheNewestMovedAsideStoresAreKept) {
  std::vector<std::string> moved;
  // Two more than are kept, so the two oldest have to go.
  for (int n = 0; n < PrefStore::kKeptMovedAside + 2; ++n) {
    writeAll(path_, "damaged " + std::to_string(n));
    // The store is a temporary and closes at the end of this statement, which lets the next pass
    // overwrite the fresh database it left at path_.
    moved.push_back(open()->movedAside());
    ASSERT_NE(moved.back(), "");
  }
  // Index 0 is the oldest. If the limit were 5, 7 stores would be moved and n + 5 >= 7 would hold
  // for indexes 2 to 6, the five newest.
  for (size_t n = 0; n < moved.size(); ++n)
    EXPECT_EQ(fs::exists(moved[n]), n + PrefStore::kKeptMovedAside >= moved.size()) << moved[n];
  EXPECT_EQ(readAll(moved.back()), "damaged " + std::to_string(moved.size() - 1));
}

// A store that cannot be written (here: a read-only file) is read, not
// moved; sets say they are not durable and are written once it can be.
TEST_F(PrefStoreTest, ReadOnlyStoreIsReadAndWrittenOnceItCanBe) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes read-only files; the full-disk test covers this as root";
  {
    // Created and closed while the file is still writable, so the read-only open has a value to
    // load.
    PrefStore s(path_);
    s.setInt("TotalScore", 700);
  }
  ::chmod(path_.c_str(), 0400);
  auto s = open();
  EXPECT_EQ(s->movedAside(), "");
  EXPECT_EQ(s->getInt("TotalScore"), 700);
  // The return value speaks of the disk, not of the value: the set takes effect in memory, as the
  // next line shows, but is not yet saved.
  EXPECT_FALSE(s->setInt("TotalScore", 800));
  EXPECT_EQ(s->getInt("TotalScore"), 800);
  EXPECT_EQ(s->statusLine().rfind("saving not possible: ", 0), 0u) << s->statusLine();
  EXPECT_NE(s->notice(), "");
  ::chmod(path_.c_str(), 0600);
  // Has to write the 800 that is still pending; setting it again is not needed.
  EXPECT_TRUE(s->retry());
  EXPECT_EQ(s->statusLine(), "ok");
  s.reset();
  EXPECT_EQ(open()->getInt("TotalScore"), 800);
}

// A folder that is not kept (the browser build without storage): values work
// in memory, and the store says saving is not possible until it is kept again.
TEST_F(PrefStoreTest, FolderNotKeptMeansSavingNotPossible) {
  auto s = open();
  s->setStorageProblem("this browser keeps no storage for the page");
  EXPECT_FALSE(s->setInt("TotalScore", 500));
  EXPECT_FALSE(s->setInt("TotalScore", 500));  // unchanged: still not kept
  EXPECT_FALSE(s->setFloat("Volume", 0.5f));
  EXPECT_EQ(s->getInt("TotalScore"), 500);
  // The reason passed in appears word for word after the fixed prefix.
  EXPECT_EQ(s->statusLine(), "saving not possible: this browser keeps no storage for the page");
  EXPECT_NE(s->notice().find("this browser keeps no storage for the page"), std::string::npos);
  // An empty reason means that there is no problem and clears both the status and the notice.
  s->setStorageProblem("");
  EXPECT_EQ(s->statusLine(), "ok");
  EXPECT_EQ(s->notice(), "");
  EXPECT_TRUE(s->setInt("TotalScore", 600));
}

// A full disk, on a small tmpfs (root only), at start and during play: the
// store stays where it is with its values, sets report they are not durable,
// and everything is written once space is freed.
class FullDiskTest : public PrefStoreTest {
 protected:
  void SetUp() override {
    PrefStoreTest::SetUp();
    // Skipping here keeps the test body from running, but TearDown still runs; mnt_ is empty at
    // this point, which tells it that there is nothing to unmount.
    if (::geteuid() != 0)
      GTEST_SKIP() << "needs root to mount a small tmpfs; skipped (FullDiskThroughAFaultInjectingFileLayer covers a full "
                      "disk without it)";
    mnt_ = dir_ + "/mnt";
    fs::create_directory(mnt_);
    // The small size lets fill() use up the space quickly and without touching the real disk.
    if (std::system(("mount -t tmpfs -o size=512k tmpfs '" + mnt_ + "' 2>/dev/null").c_str()) != 0) {
      // Cleared so that TearDown does not try to unmount a plain folder.
      mnt_.clear();
      GTEST_SKIP() << "could not mount a tmpfs (no mount rights here); full-disk test skipped";
    }
    path_ = mnt_ + "/prefs.sqlite";
  }
  // Unmounts while the fixture's folder still exists, before its members are destroyed. The stores
  // are locals of the test body and closed by now; an open file would keep the mount busy.
  void TearDown() override {
    if (!mnt_.empty()) std::system(("umount '" + mnt_ + "'").c_str());
    PrefStoreTest::TearDown();
  }
  // Fills the file system to the last byte.
  void fill() {
    std::ofstream f(mnt_ + "/filler", std::ios::binary);
    std::string block(4096, 'x');
    // Ends when a write fails, which leaves the stream in a failed state.
    while (f.write(block.data(), static_cast<std::streamsize>(block.size()))) {
    }
    f.close();
    // The rest goes into a second file byte by byte, to take up room too small for a whole block.
    std::ofstream tail(mnt_ + "/filler2", std::ios::binary);
    while (tail.put('x')) {
    }
  }
  // Both filler files have to go; the store's own files are left alone.
  void freeSpace() {
    fs::remove(mnt_ + "/filler");
    fs::remove(mnt_ + "/filler2");
  }
  std::string mnt_;
};

TEST_F(FullDiskTest, AtStartProgressIsKeptAndWrittenOnceThereIsRoom) {
  {
    PrefStore s(path_);
    for (int n = 0; n < 25; ++n) s.setInt("lvl_lockstate" + std::to_string(n), n % 2);
    s.setInt("TotalScore", 41000);
  }
  fill();
  const std::string before = readAll(path_);
  {
    auto s = open();
    EXPECT_EQ(s->movedAside(), "");
    // Opening on a full disk must leave the database file exactly as it was.
    EXPECT_EQ(readAll(path_), before);
    EXPECT_EQ(s->getInt("TotalScore"), 41000);
    EXPECT_EQ(s->getInt("lvl_lockstate3"), 1);
    EXPECT_FALSE(s->setInt("TotalScore", 42000));
    EXPECT_EQ(s->getInt("TotalScore"), 42000);
    EXPECT_EQ(s->statusLine().rfind("saving not possible: ", 0), 0u) << s->statusLine();
    freeSpace();
    // Writes the pending 42000, after which sets are durable again, as the next lines check.
    EXPECT_TRUE(s->retry());
    EXPECT_EQ(s->statusLine(), "ok");
    EXPECT_TRUE(s->setInt("Env", 1));
  }
  auto s = open();
  EXPECT_EQ(s->getInt("TotalScore"), 42000);
  EXPECT_EQ(s->getInt("Env"), 1);
  EXPECT_EQ(s->getInt("lvl_lockstate3"), 1);
  EXPECT_EQ(s->movedAside(), "");
  // Looks through the whole mount, so a copy set aside under another name by either open would be
  // noticed.
  for (auto& e : fs::directory_iterator(mnt_)) EXPECT_EQ(e.path().string().find(".corrupt-"), std::string::npos) << e.path();
}

TEST_F(FullDiskTest, DuringPlaySetsFailUntilThereIsRoom) {
  auto s = open();
  ASSERT_TRUE(s->setInt("TotalScore", 1));
  fill();
  int failed = 0;
  // Adds 1 for each set that reports failure. Early sets may still fit into space the files
  // already hold, so the test asks for some failures and not for 50.
  for (int n = 0; n < 50; ++n) failed += !s->setInt("key" + std::to_string(n), n);
  EXPECT_GT(failed, 0);
  EXPECT_EQ(s->statusLine().rfind("saving not possible: ", 0), 0u) << s->statusLine();
  freeSpace();
  // An ordinary set is enough to recover: it also writes the values that failed before, without a
  // call to retry().
  EXPECT_TRUE(s->setInt("TotalScore", 2));
  EXPECT_EQ(s->statusLine(), "ok");
  s.reset();
  s = open();
  // Includes the keys whose sets returned false, so a failed set is postponed and not lost.
  for (int n = 0; n < 50; ++n) EXPECT_EQ(s->getInt("key" + std::to_string(n)), n);
  EXPECT_EQ(s->getInt("TotalScore"), 2);
}

// The first store is closed before the remount, since a file open for writing would make the
// switch to read-only fail.
TEST_F(FullDiskTest, ReadOnlyFileSystemKeepsTheStoreAndItsValues) {
  {
    PrefStore s(path_);
    s.setInt("TotalScore", 9000);
  }
  ASSERT_EQ(std::system(("mount -o remount,ro '" + mnt_ + "'").c_str()), 0);
  {
    auto s = open();
    EXPECT_EQ(s->movedAside(), "");
    EXPECT_EQ(s->getInt("TotalScore"), 9000);
    EXPECT_FALSE(s->setInt("TotalScore", 9500));
    EXPECT_EQ(s->statusLine().rfind("saving not possible: ", 0), 0u) << s->statusLine();
    ASSERT_EQ(std::system(("mount -o remount,rw '" + mnt_ + "'").c_str()), 0);
    EXPECT_TRUE(s->retry());
  }
  EXPECT_EQ(open()->getInt("TotalScore"), 9500);
}

// A file layer under SQLite that fails every write as a full disk does
// while `full` is set: the full-disk case where no tmpfs can be mounted.
namespace fulldisk {

// Read at each write, so a test can fill and empty the disk while a store is open.
bool full = false;
// The wrapped layer. Install sets it before registering, so it is valid by the time xOpen runs.
sqlite3_vfs* real = nullptr;

// base must stay the first member: SQLite hands over a sqlite3_file pointer, and inner() casts it
// to File to find the real one.
struct File {
  sqlite3_file base;
  sqlite3_file* real;  // follows this struct in the same allocation
};
sqlite3_file* inner(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

// This and the functions below pass the call on through the real file's own method table, with the
// real file as the argument, since the wrapped layer knows nothing of File.
int xClose(sqlite3_file* f) { return inner(f)->pMethods->xClose(inner(f)); }
int xRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return inner(f)->pMethods->xRead(inner(f), b, n, o); }
// The one call that can be made to fail. Reads, locks, truncation and shared memory keep working,
// so a store can still open and load its values on the full disk.
int xWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
  return full ? SQLITE_FULL : inner(f)->pMethods->xWrite(inner(f), b, n, o);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 n) { return inner(f)->pMethods->xTruncate(inner(f), n); }
int xSync(sqlite3_file* f, int flags) { return inner(f)->pMethods->xSync(inner(f), flags); }
int xFileSize(sqlite3_file* f, sqlite3_int64* n) { return inner(f)->pMethods->xFileSize(inner(f), n); }
int xLock(sqlite3_file* f, int l) { return inner(f)->pMethods->xLock(inner(f), l); }
int xUnlock(sqlite3_file* f, int l) { return inner(f)->pMethods->xUnlock(inner(f), l); }
int xCheckReservedLock(sqlite3_file* f, int* r) { return inner(f)->pMethods->xCheckReservedLock(inner(f), r); }
int xFileControl(sqlite3_file* f, int op, void* a) { return inner(f)->pMethods->xFileControl(inner(f), op, a); }
int xSectorSize(sqlite3_file* f) { return inner(f)->pMethods->xSectorSize(inner(f)); }
int xDeviceCharacteristics(sqlite3_file* f) { return inner(f)->pMethods->xDeviceCharacteristics(inner(f)); }
int xShmMap(sqlite3_file* f, int i, int sz, int ext, void volatile** p) {
  return inner(f)->pMethods->xShmMap(inner(f), i, sz, ext, p);
}
int xShmLock(sqlite3_file* f, int o, int n, int fl) { return inner(f)->pMethods->xShmLock(inner(f), o, n, fl); }
void xShmBarrier(sqlite3_file* f) { inner(f)->pMethods->xShmBarrier(inner(f)); }
int xShmUnmap(sqlite3_file* f, int del) { return inner(f)->pMethods->xShmUnmap(inner(f), del); }
int xFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return inner(f)->pMethods->xFetch(inner(f), o, n, p); }
int xUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return inner(f)->pMethods->xUnfetch(inner(f), o, p); }

// Version 3 tells SQLite that the shared memory calls, which WAL mode uses, and the fetch calls
// are present. They forward unchecked, so the wrapped layer must have them too. The entries are
// positional and must keep this order.
const sqlite3_io_methods kMethods = {3,
                                     xClose,
                                     xRead,
                                     xWrite,
                                     xTruncate,
                                     xSync,
                                     xFileSize,
                                     xLock,
                                     xUnlock,
                                     xCheckReservedLock,
                                     xFileControl,
                                     xSectorSize,
                                     xDeviceCharacteristics,
                                     xShmMap,
                                     xShmLock,
                                     xShmBarrier,
                                     xShmUnmap,
                                     xFetch,
                                     xUnfetch};

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out) {
  File* file = reinterpret_cast<File*>(f);
  // The bytes right behind File belong to the real layer; Install reserves them through szOsFile.
  file->real = reinterpret_cast<sqlite3_file*>(file + 1);
  // Passes real and not the first argument, because the wrapped layer expects its own vfs object.
  int rc = real->xOpen(real, name, file->real, flags, out);
  // SQLite calls xClose on a file whose pMethods is set, even after a failed open, so the table is
  // given only when there is a real file to forward to.
  file->base.pMethods = rc == SQLITE_OK && file->real->pMethods ? &kMethods : nullptr;
  return rc;
}

// Has static storage because SQLite keeps the pointer for as long as the layer is registered.
sqlite3_vfs vfs;

// Makes the layer SQLite's default for the test's lifetime.
struct Install {
  Install() {
    real = sqlite3_vfs_find(nullptr);
    // The copy takes over the remaining entries, such as deleting files and checking access, so
    // only opening has to be replaced.
    vfs = *real;
    vfs.zName = "fulldisk";
    // SQLite allocates this many bytes for a file, enough for File and the real layer's object
    // behind it.
    vfs.szOsFile = static_cast<int>(sizeof(File)) + real->szOsFile;
    vfs.xOpen = xOpen;
    sqlite3_vfs_register(&vfs, 1);
  }
  ~Install() {
    // Resets the flag so that a test which stops early does not leave the disk full for the next
    // one, then makes the real layer the default again before the wrapper is unregistered.
    full = false;
    sqlite3_vfs_register(real, 1);
    sqlite3_vfs_unregister(&vfs);
  }
};

}  // namespace fulldisk

TEST_F(PrefStoreTest, FullDiskThroughAFaultInjectingFileLayer) {
  // Declared first and so destroyed last, after the stores that have files open through it.
  fulldisk::Install layer;
  {
    PrefStore s(path_);
    s.setInt("TotalScore", 41000);
  }
  fulldisk::full = true;
  {
    auto s = open();
    EXPECT_EQ(s->movedAside(), "");
    EXPECT_EQ(s->getInt("TotalScore"), 41000);
    EXPECT_FALSE(s->setInt("TotalScore", 42000));
    EXPECT_FALSE(s->setInt("Env", 1));
    EXPECT_EQ(s->getInt("TotalScore"), 42000);
    // The part after the prefix is SQLite's own message for SQLITE_FULL.
    EXPECT_EQ(s->statusLine(), "saving not possible: database or disk is full") << s->statusLine();
    // A retry on a disk that is still full reports failure and must keep the pending values, which
    // the retry after it writes.
    EXPECT_FALSE(s->retry());
    fulldisk::full = false;
    EXPECT_TRUE(s->retry());
    EXPECT_EQ(s->statusLine(), "ok");
  }
  auto s = open();
  EXPECT_EQ(s->getInt("TotalScore"), 42000);
  EXPECT_EQ(s->getInt("Env"), 1);
  EXPECT_EQ(s->movedAside(), "");
}

TEST_F(PrefStoreTest, SecondCorruptionInTheSameSecondKeepsTheFirst) {
  textFile(path_);
  std::string first = open()->movedAside();
  writeAll(path_, "second");
  // The two moves follow closely on each other, so names that differ only by a time in seconds
  // could collide; the checks below want distinct names and both contents intact.
  std::string second = open()->movedAside();
  ASSERT_NE(first, "");
  ASSERT_NE(second, "");
  EXPECT_NE(first, second);
  EXPECT_EQ(readAll(first), "TotalScore=5000\nVolume=1\n");
  EXPECT_EQ(readAll(second), "second");
}

TEST_F(PrefStoreTest, FilesAreOwnerOnlyAndMissingFoldersAreCreated) {
  // With no mask the modes seen below are those the store asks for, not the result of the tester's
  // settings. The mask applies to the whole process, so it is put back at the end.
  const mode_t old = ::umask(0);
  path_ = dir_ + "/a/b/prefs.db";
  {
    auto s = open();
    s->setInt("TotalScore", 1);
    EXPECT_EQ(modeOf(dir_ + "/a"), 0700u);
    EXPECT_EQ(modeOf(dir_ + "/a/b"), 0700u);
    EXPECT_EQ(modeOf(path_), 0600u);
    // Checked while the store is open, because SQLite normally removes the side files when the
    // last connection closes.
    EXPECT_EQ(modeOf(path_ + "-wal"), 0600u);
    EXPECT_EQ(modeOf(path_ + "-shm"), 0600u);
  }
  // A store left readable by others is narrowed when opened.
  ::chmod(path_.c_str(), 0644);
  {
    auto s = open();
    EXPECT_EQ(s->getInt("TotalScore"), 1);
    EXPECT_EQ(modeOf(path_), 0600u);
  }
  ::umask(old);
}

TEST_F(PrefStoreTest, MemoryStoreKeepsNothingOnDisk) {
  PrefStore s(":memory:", &log_);
  s.setInt("TotalScore", 3);
  s.setInt("TotalScore", 3);
  EXPECT_EQ(s.getInt("TotalScore"), 3);
  // The rule that an unchanged set writes nothing holds in memory too.
  EXPECT_EQ(s.writes(), 1u);
  s.checkpoint();
  // Would catch the name being taken as a relative path and a file being created in the working
  // directory.
  EXPECT_FALSE(fs::exists(":memory:"));
  EXPECT_TRUE(log_.all().empty());
}

// A write that cannot reach the disk (here: the file size limit, which fails
// like a full disk) logs once, keeps the value, and is written later when
// writing works again. Runs in a child so the limit stays there.
TEST_F(PrefStoreTest, FailedWritesAreLoggedOnceAndRetried) {
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int code = 0;
    // Test macros in a child do not reach the parent, so each failed check sets one bit of the
    // exit code: 12 means that checks 4 and 8 failed. The six bits add up to at most 63 and fit in
    // an exit status.
    auto check = [&code](bool ok, int bit) {
      if (!ok) code |= bit;
    };
    {
      Log log;
      PrefStore s(path_, &log);
      s.setInt("TotalScore", 1);
      ::signal(SIGXFSZ, SIG_IGN);
      // SIGXFSZ is ignored because its default action would end the child; ignored, a write beyond
      // the limit just returns an error.
      rlimit old{};
      ::getrlimit(RLIMIT_FSIZE, &old);
      rlimit lim = old;
      // Set to the larger of the two current sizes, so neither file can grow past it. Only the
      // soft limit changes, which is what allows raising it again later.
      lim.rlim_cur = static_cast<rlim_t>(std::max(sizeOf(path_ + "-wal"), sizeOf(path_)));
      ::setrlimit(RLIMIT_FSIZE, &lim);
      s.setInt("TotalScore", 2);
      s.setFloat("Volume", 0.5f);
      check(s.getInt("TotalScore") == 2 && s.getFloat("Volume") == 0.5f, 1);
      // Just the first set counts; the two failed ones do not.
      check(s.writes() == 1, 2);
      // Two failed sets in a row give a single line.
      check(log.all().size() == 1 && log.all()[0].find("could not be saved") != std::string::npos, 4);
      ::setrlimit(RLIMIT_FSIZE, &old);
      s.setInt("Env", 1);  // succeeds and brings the two unsaved values with it
      // 1 from the start, then Env and the two postponed values, makes 4.
      check(s.writes() == 4, 8);
      check(log.all().size() == 2 && log.all()[1].find("again") != std::string::npos, 16);
    }
    // Opened after the first store has closed, to show that the postponed values reached the file.
    PrefStore again(path_);
    check(again.getInt("TotalScore") == 2 && again.getFloat("Volume") == 0.5f && again.getInt("Env") == 1, 32);
    ::_exit(code);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "child crashed";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "failed checks (bit mask)";
}

}  // namespace

namespace {

// Sorted because a directory is listed in no particular order, and the callers compare whole
// lists.
std::vector<std::string> filesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST_F(PrefStoreTest, PeekReadsOneIntWithoutTouchingTheStore) {
  EXPECT_EQ(PrefStore::peekInt(path_, "SelectedVehicle"), std::nullopt);
  EXPECT_TRUE(filesIn(dir_).empty()) << "a missing store is not created";

  auto s = open();
  s->setInt("SelectedVehicle", 2);
  s->setFloat("Sensitivity", 2.75f);
  // While the game has it open the newest values are in its log: read through it.
  EXPECT_EQ(PrefStore::peekInt(path_, "SelectedVehicle"), 2);
  s->setInt("SelectedVehicle", 3);
  // The second value shows that a peek reads afresh and does not return what the peek before it
  // found.
  EXPECT_EQ(PrefStore::peekInt(path_, "SelectedVehicle"), 3);
  s.reset();

  // Taken after the close, so that the names and bytes can be compared with those found after
  // peeking.
  const std::vector<std::string> closed = filesIn(dir_);
  const std::string bytes = readAll(path_);
  EXPECT_EQ(PrefStore::peekInt(path_, "SelectedVehicle"), 3);
  // 2.75 is cut to 2, by the same rule as in the conversion test.
  EXPECT_EQ(PrefStore::peekInt(path_, "Sensitivity"), 2) << "a float reads as getInt does";
  EXPECT_EQ(PrefStore::peekInt(path_, "selectedvehicle"), std::nullopt);
  EXPECT_EQ(filesIn(dir_), closed) << "no -wal or -shm file is left beside a closed store";
  EXPECT_EQ(readAll(path_), bytes);

  // A file that is not a store reads as nothing and is left as it was.
  writeAll(path_, "not a database at all, just some bytes that are long enough to look like a header");
  EXPECT_EQ(PrefStore::peekInt(path_, "SelectedVehicle"), std::nullopt);
  EXPECT_EQ(readAll(path_), "not a database at all, just some bytes that are long enough to look like a header");
  EXPECT_TRUE(log_.all().empty());
}
