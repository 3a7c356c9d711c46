// The browser side of the platform; see WebPage.h. The page's half is in
// engine/platform/web/ (pre.js runs inside the module, page.js around it).
#include "engine/platform/WebPage.h"

#include <emscripten.h>
#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "engine/core/Console.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Runtime.h"
#include "engine/platform/FrameLoop.h"

// Implemented by the page (library_furrow.js).
extern "C" {
void furrow_page_open_tab(const char* url);
void furrow_page_data_changed();
void furrow_page_flush();
void furrow_page_closed();
void furrow_page_ready();
int furrow_page_uncapped();          // the page's address asks for frames as fast as they come (?uncapped)
char* furrow_page_saving_problem();  // malloc'd text, or null when saving works
}

namespace eng::web {

void openAddress(const std::string& url) { furrow_page_open_tab(url.c_str()); }

bool savingPossible(std::string& why) {
  char* p = furrow_page_saving_problem();
  if (!p) {
    why.clear();
    return true;
  }
  why = p;
  std::free(p);
  return false;
}

void dataChanged() { furrow_page_data_changed(); }
void flushData() { furrow_page_flush(); }

namespace {

// ---- Saved data: every SQLite file the game writes goes through this VFS,
// which passes each call to the default one and tells the page when a file
// changed, so the page writes the data folder back to IndexedDB.

sqlite3_vfs* gBase = nullptr;

struct WatchedFile {
  sqlite3_file base;
  sqlite3_file* real;  // the default VFS's file, right after this struct
};

sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<WatchedFile*>(f)->real; }

int wClose(sqlite3_file* f) {
  sqlite3_file* r = real(f);
  return r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
}
int wRead(sqlite3_file* f, void* buf, int n, sqlite3_int64 off) { return real(f)->pMethods->xRead(real(f), buf, n, off); }
int wWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off) {
  int rc = real(f)->pMethods->xWrite(real(f), buf, n, off);
  dataChanged();
  return rc;
}
int wTruncate(sqlite3_file* f, sqlite3_int64 size) {
  int rc = real(f)->pMethods->xTruncate(real(f), size);
  dataChanged();
  return rc;
}
int wSync(sqlite3_file* f, int flags) {
  int rc = real(f)->pMethods->xSync(real(f), flags);
  dataChanged();
  return rc;
}
int wFileSize(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
int wLock(sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); }
int wUnlock(sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); }
int wCheckReserved(sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
int wFileControl(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
int wSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int wDeviceChars(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int wShmMap(sqlite3_file* f, int pg, int sz, int ext, void volatile** p) {
  return real(f)->pMethods->xShmMap(real(f), pg, sz, ext, p);
}
int wShmLock(sqlite3_file* f, int off, int n, int flags) { return real(f)->pMethods->xShmLock(real(f), off, n, flags); }
void wShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int wShmUnmap(sqlite3_file* f, int del) { return real(f)->pMethods->xShmUnmap(real(f), del); }
int wFetch(sqlite3_file* f, sqlite3_int64 off, int n, void** p) { return real(f)->pMethods->xFetch(real(f), off, n, p); }
int wUnfetch(sqlite3_file* f, sqlite3_int64 off, void* p) { return real(f)->pMethods->xUnfetch(real(f), off, p); }

sqlite3_io_methods gMethods[4];  // one table for each io-methods version the default VFS may hand out

int vOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
  auto* w = reinterpret_cast<WatchedFile*>(f);
  w->real = reinterpret_cast<sqlite3_file*>(w + 1);
  w->base.pMethods = nullptr;
  int rc = gBase->xOpen(gBase, name, w->real, flags, outFlags);
  if (w->real->pMethods) {
    int v = w->real->pMethods->iVersion;
    if (v < 1) v = 1;
    if (v > 3) v = 3;
    w->base.pMethods = &gMethods[v];
  }
  if (rc == SQLITE_OK && (flags & SQLITE_OPEN_CREATE)) dataChanged();
  return rc;
}
int vDelete(sqlite3_vfs*, const char* name, int syncDir) {
  int rc = gBase->xDelete(gBase, name, syncDir);
  dataChanged();
  return rc;
}
int vAccess(sqlite3_vfs*, const char* name, int flags, int* out) { return gBase->xAccess(gBase, name, flags, out); }
int vFullPathname(sqlite3_vfs*, const char* name, int n, char* out) { return gBase->xFullPathname(gBase, name, n, out); }
void* vDlOpen(sqlite3_vfs*, const char* name) { return gBase->xDlOpen(gBase, name); }
void vDlError(sqlite3_vfs*, int n, char* msg) { gBase->xDlError(gBase, n, msg); }
void (*vDlSym(sqlite3_vfs*, void* h, const char* sym))(void) { return gBase->xDlSym(gBase, h, sym); }
void vDlClose(sqlite3_vfs*, void* h) { gBase->xDlClose(gBase, h); }
int vRandomness(sqlite3_vfs*, int n, char* out) { return gBase->xRandomness(gBase, n, out); }
int vSleep(sqlite3_vfs*, int us) { return gBase->xSleep(gBase, us); }
int vCurrentTime(sqlite3_vfs*, double* t) { return gBase->xCurrentTime(gBase, t); }
int vGetLastError(sqlite3_vfs*, int n, char* out) { return gBase->xGetLastError(gBase, n, out); }
int vCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* t) { return gBase->xCurrentTimeInt64(gBase, t); }

sqlite3_vfs gWatched;

// Registered before main() (and so before the runtime opens its stores).
const bool gVfsInstalled = [] {
  if (sqlite3_initialize() != SQLITE_OK) return false;
  gBase = sqlite3_vfs_find(nullptr);
  if (!gBase) return false;
  for (int v = 1; v <= 3; ++v) {
    sqlite3_io_methods& m = gMethods[v];
    m = {};
    m.iVersion = v;
    m.xClose = wClose;
    m.xRead = wRead;
    m.xWrite = wWrite;
    m.xTruncate = wTruncate;
    m.xSync = wSync;
    m.xFileSize = wFileSize;
    m.xLock = wLock;
    m.xUnlock = wUnlock;
    m.xCheckReservedLock = wCheckReserved;
    m.xFileControl = wFileControl;
    m.xSectorSize = wSectorSize;
    m.xDeviceCharacteristics = wDeviceChars;
    if (v >= 2) {
      m.xShmMap = wShmMap;
      m.xShmLock = wShmLock;
      m.xShmBarrier = wShmBarrier;
      m.xShmUnmap = wShmUnmap;
    }
    if (v >= 3) {
      m.xFetch = wFetch;
      m.xUnfetch = wUnfetch;
    }
  }
  gWatched = {};
  gWatched.iVersion = 2;
  gWatched.szOsFile = static_cast<int>(sizeof(WatchedFile)) + gBase->szOsFile;
  gWatched.mxPathname = gBase->mxPathname;
  gWatched.zName = "furrow-watched";
  gWatched.xOpen = vOpen;
  gWatched.xDelete = vDelete;
  gWatched.xAccess = vAccess;
  gWatched.xFullPathname = vFullPathname;
  gWatched.xDlOpen = vDlOpen;
  gWatched.xDlError = vDlError;
  gWatched.xDlSym = vDlSym;
  gWatched.xDlClose = vDlClose;
  gWatched.xRandomness = vRandomness;
  gWatched.xSleep = vSleep;
  gWatched.xCurrentTime = vCurrentTime;
  gWatched.xGetLastError = vGetLastError;
  gWatched.xCurrentTimeInt64 = vCurrentTimeInt64;
  return sqlite3_vfs_register(&gWatched, 1) == SQLITE_OK;
}();

// ---- Frame loop and console.

struct Loop {
  Runtime* rt = nullptr;
  std::function<bool()> frame;
  std::function<void()> step;
  bool first = true;
  unsigned frames = 0;
};
Loop gLoop;

// The store hears whether the page keeps its folder (checked now and then:
// a write-back can fail later, on a full quota, and work again).
void reportStorage() {
  std::string why;
  savingPossible(why);
  gLoop.rt->prefs().setStorageProblem(why);
}

void tick() {
  if (gLoop.first) {
    gLoop.first = false;
    // For measuring the frame's cost against the desktop build, which is not
    // held to the display: the next frame as soon as this one is done.
    if (furrow_page_uncapped()) emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, 0);
    furrow_page_ready();
  }
  if (gLoop.frames++ % 30 == 0) reportStorage();
  if (gLoop.frame()) return;
  emscripten_cancel_main_loop();
  flushData();
  furrow_page_closed();
}

}  // namespace
}  // namespace eng::web

namespace eng {

void runFrameLoop(Runtime& rt, std::function<bool()> frame, std::function<void()> step) {
  web::gLoop.rt = &rt;
  web::gLoop.frame = std::move(frame);
  web::gLoop.step = std::move(step);
  // 0: on the browser's display refresh; true: main() does not return.
  emscripten_set_main_loop(web::tick, 0, true);
}

}  // namespace eng

// window.furrow.console(line): the same commands and answers as --console.
// `frames` and `seconds` run frames of 1/60 s before the answer comes back.
extern "C" EMSCRIPTEN_KEEPALIVE const char* furrow_console_line(const char* line) {
  static std::string answer;
  eng::web::Loop& loop = eng::web::gLoop;
  if (!loop.rt) {
    answer = "error: the game is still loading\n";
    return answer.c_str();
  }
  eng::Console& console = loop.rt->console();
  eng::web::reportStorage();
  console.setFrameStep(loop.step);
  answer = console.run(line ? line : "");
  console.setFrameStep({});
  if (console.quitRequested()) loop.rt->requestQuit();
  return answer.c_str();
}
