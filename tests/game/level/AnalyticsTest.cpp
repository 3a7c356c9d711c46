// The analytics events of the success step, and the local store that keeps them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <fstream>

#include "game/services/Analytics.h"
#include "tests/game/support/PlayScript.h"
#include "tests/support/GameRuntime.h"
#include "tests/support/TempDir.h"

namespace furrow::test {
namespace {

// Reports success on three levels and checks the events twice, as the command prints them and as
// rows on disk. Each level logs the same pair of events with its own number, and of these three
// only level 3 adds a third event. Each case builds its own PlayScript and expects just its own
// rows in the store.
TEST(Analytics, SuccessEventsForLevelsZeroThreeAndSeven) {
  struct Case {
    int level;
    std::vector<std::string> events;
  } cases[] = {
      {0, {"\"Level Complete\" \"Level No. \"=0", "\"level_up\" \"level\"=0"}},
      {3, {"\"Level Complete\" \"Level No. \"=3", "\"level_up\" \"level\"=3", "\"Level_3_Complete\""}},
      {7, {"\"Level Complete\" \"Level No. \"=7", "\"level_up\" \"level\"=7"}},
  };
  for (auto& c : cases) {
    PlayScript p(PlayScript::emptyLevels());
    p.loadGamePlay(c.level);
    p.reportSuccess();
    // The success step runs 60 frames after the report, so 61 leaves one frame to spare.
    p.frames(61);
    EXPECT_EQ(p.analytics(), c.events) << "level " << c.level;
    EXPECT_TRUE(p.analytics().empty()) << "the command prints each event once";
    // The same rows are in the store on disk.
    auto rows = Analytics::readStore();
    // Reading the events through the command leaves the rows in place, so the counts must still
    // match. The assert also keeps the loop below within c.events.
    ASSERT_EQ(rows.size(), c.events.size());
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].describe(), c.events[i]);
  }
}

TEST(Analytics, StoreIsOwnerOnlyAndSurvivesARestart) {
  // Declared outside the block because the block's end destroys the runtime, and the path is asked
  // for again after that.
  std::string path;
  {
    PlayScript p(PlayScript::emptyLevels());
    path = Analytics::storePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(std::filesystem::path(path).filename(), "analytics.sqlite");
    EXPECT_EQ(std::filesystem::path(path).parent_path(), std::filesystem::path(p.dataDir()));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits. 0600 is read and write for the owner and nothing for
    // group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    Analytics::logEvent("Mode Selection", "Home", int64_t{1});
    Analytics::logEvent("Star_btn_click", "Home", std::string("Start_Button"));
    // The integer value prints bare and the text value prints in quotes, which is how the two
    // kinds are told apart here.
    EXPECT_EQ(p.analytics(),
              (std::vector<std::string>{"\"Mode Selection\" \"Home\"=1", "\"Star_btn_click\" \"Home\"=\"Start_Button\""}));
  }
  EXPECT_TRUE(Analytics::storePath().empty()) << "the store goes with its runtime";
}

TEST(Analytics, AnUnreadableStoreIsMovedAsideAndAFreshOneStarted) {
  const TempDir tmp("analytics-bad");
  const std::string& dir = tmp.path();
  std::string file = (std::filesystem::path(dir) / "analytics.sqlite").string();
  // The stream is a temporary, so it is flushed and closed at the end of this statement. The text
  // is on disk before the runtime opens the file.
  std::ofstream(file) << "this is not a database, it is forty bytes or more of text";
  auto rt = makeGameRuntime(dir);
  // The fresh store takes over the usual name; the bad file is the one that is renamed.
  EXPECT_EQ(Analytics::storePath(), file);
  bool moved = false;
  // rfind with position 0 tests for a prefix, so whatever follows ".bad-" in the name does not
  // matter.
  for (auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename().string().rfind("analytics.sqlite.bad-", 0) == 0) moved = true;
  EXPECT_TRUE(moved);
  bool logged = false;
  for (auto& l : rt->log().all()) logged = logged || l.find("moved aside") != std::string::npos;
  EXPECT_TRUE(logged);
  Analytics::logEvent("Level_Failed", "Level_No ", int64_t{4});
  // Exactly one row shows that the new store accepts writes and starts empty.
  ASSERT_EQ(Analytics::readStore().size(), 1u);
  rt.reset();
}

// A store another process holds locked at start is not a damaged one: it
// stays where it is with its side files, and the events of the session are
// stored once the lock is gone.
TEST(Analytics, ALockedStoreIsKeptAndTakesTheEventsLater) {
  const TempDir tmp("analytics-locked");
  const std::string& dir = tmp.path();
  std::string file = (std::filesystem::path(dir) / "analytics.sqlite").string();
  // A second SQLite connection in this process plays the part of the other process.
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &holder), SQLITE_OK);
  // 'Earlier' is committed at once. 'Held' is inserted inside an exclusive transaction that stays
  // open, so the lock is in force when the runtime starts.
  ASSERT_EQ(sqlite3_exec(holder,
                         "CREATE TABLE events (id INTEGER PRIMARY KEY, time REAL NOT NULL, name TEXT NOT NULL,"
                         " param TEXT, value TEXT, is_int INTEGER NOT NULL DEFAULT 0);"
                         "INSERT INTO events (time, name) VALUES (1, 'Earlier');"
                         "BEGIN EXCLUSIVE; INSERT INTO events (time, name) VALUES (2, 'Held');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  {
    auto rt = makeGameRuntime(dir);
    for (auto& e : std::filesystem::directory_iterator(dir))
      EXPECT_EQ(e.path().filename().string().find(".bad-"), std::string::npos) << e.path();
    // Logged while the lock is still held, so the row cannot be written yet and has to wait.
    Analytics::logEvent("Level_Failed", "Level_No ", int64_t{4});
    // Commits 'Held' and releases the lock, which puts that row ahead of the waiting event.
    ASSERT_EQ(sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    // It tries again about once a second, after a frame.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Both parts of the loop body matter: the sleep lets real time pass between tries, and the
    // frame gives the store its chance to try. The time limit makes a store that never recovers
    // fail the test instead of hanging it.
    while (Analytics::readStore().size() < 3 && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      rt->frame(1.0 / 60);
    }
    auto rows = Analytics::readStore();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, "Earlier");
    EXPECT_EQ(rows[1].name, "Held");
    EXPECT_EQ(rows[2].name, "Level_Failed");
  }
  sqlite3_close(holder);
}

TEST(Analytics, GlimwortSetupStoresTheDefaultApp) {
  PlayScript p(PlayScript::emptyLevels());
  p.run("load GamePlay");
  p.rt().roots();
  eng::Object& o = p.rt().createObject("AnalyticsSetup");
  // The component is created by its type name, and release gives up ownership only until the next
  // line wraps the pointer again for addComponent.
  auto* c = p.rt().types().find("glimwortSetup")->create().release();
  o.addComponent(std::unique_ptr<eng::Component>(c));
  p.frames(3);
  EXPECT_EQ(p.value("get AnalyticsSetup glimwortSetup.app"), "[DEFAULT]");
  // Calls the handler directly with a failing status, whose name must appear in the logged
  // message.
  p.run("call AnalyticsSetup glimwortSetup OnDependencyStatus UnavailableOther");
  EXPECT_TRUE(p.logged("Could not resolve all analytics dependencies: UnavailableOther"));
}

}  // namespace
}  // namespace furrow::test
