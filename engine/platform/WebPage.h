// The game as a web page (the browser build only; engine/platform/web/ holds
// the page, its script and the site's other files).
//  - frame loop: the browser calls a frame on each display refresh
//    (runFrameLoop, FrameLoop.h); quitting ends it and shows the page's
//    "closed" screen
//  - saved data: the data folder lives in the browser's IndexedDB. The page
//    loads it before the game starts; every SQLite write there schedules a
//    write back within a second, and the page writes back when it is hidden
//    or closed. When the browser keeps no storage the game runs on, in memory
//  - window.furrow.console(line): the console's answer as one string
//  - addresses open in a new browser tab
#pragma once
#include <string>

namespace eng::web {

// Opens an already checked address in a new tab.
void openAddress(const std::string& url);
// Whether what the game saves reaches the browser's storage; when it does
// not, `why` says why (private mode, quota, no IndexedDB).
bool savingPossible(std::string& why);
// Something in the data folder changed: write it back soon.
void dataChanged();
// Writes the data folder back now (quitting).
void flushData();

}  // namespace eng::web
