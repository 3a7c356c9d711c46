// The saving notice: shown while the store cannot save, dismissed by a press
// on it (not elsewhere), shown again when what it says changes, and gone
// once saving works.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/StoreNotice.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Runtime.h"
#include "tests/support/EngineRuntime.h"
#include "tests/support/TempDir.h"

namespace {

TEST(StoreNotice, ShownWhileSavingFailsAndDismissedByAPressOnIt) {
  const furrow::test::TempDir tmp("notice");
  const std::string& dir = tmp.path();
  // A folder where the store file should be: it cannot be opened at all.
  std::filesystem::create_directory(dir + "/prefs.sqlite");
  {
    auto made = furrow::test::makeEngineRuntime("", dir);
    eng::Runtime& rt = *made;
    app::StoreNotice& notice = rt.addSystem(std::make_unique<app::StoreNotice>(rt));
    rt.frame(1.0 / 60);
    ASSERT_TRUE(notice.shown());
    EXPECT_NE(notice.text().find("cannot be saved"), std::string::npos) << notice.text();
    eng::DrawList list;
    notice.appendTo(list);
    EXPECT_FALSE(list.items.empty());

    EXPECT_FALSE(notice.press(640, 700));  // below it: the game's
    EXPECT_TRUE(notice.shown());
    EXPECT_TRUE(notice.press(640, 40));
    EXPECT_FALSE(notice.shown());
    list.clear();
    notice.appendTo(list);
    EXPECT_TRUE(list.items.empty());
    rt.frame(1.0 / 60);
    EXPECT_FALSE(notice.shown());  // the same news stays dismissed

    // Once the store can be written the notice has nothing to say.
    std::filesystem::remove(dir + "/prefs.sqlite");
    EXPECT_TRUE(rt.prefs().retry());
    rt.frame(1.0 / 60);
    EXPECT_FALSE(notice.shown());
    EXPECT_EQ(notice.text(), "");
  }
}

}  // namespace
