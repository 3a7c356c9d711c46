// Runs inside the game's module (emcc --pre-js), before the game starts: the
// saved-data folder in the browser's IndexedDB.
//
// The folder is loaded before main() runs (a run dependency). The game's
// SQLite writes there call dataChanged(), which writes the folder back a
// moment later (well within a second); hiding or closing the page writes it
// back at once. When the browser keeps no storage (no IndexedDB, private
// mode, quota) the game still runs, on memory, and savingProblem() says why.
(function () {
  var SAVE_ROOT = '/save';
  var WRITE_BACK_DELAY_MS = 300;
  var OPEN_TIMEOUT_MS = 8000;
  var page = (Module['furrowPage'] = Module['furrowPage'] || {});
  var store = {
    loaded: false,
    problem: 'the saved data has not been loaded yet',
    writeProblem: '',
    busy: false,
    again: false,
    timer: 0,
    writes: 0,
  };

  function describe(err) {
    if (!err) return 'unknown error';
    if (err.name && err.message) return err.name + ': ' + err.message;
    if (err.target && err.target.error) return describe(err.target.error);
    return String(err.message || err.name || err);
  }

  function writeBack() {
    if (store.timer) {
      clearTimeout(store.timer);
      store.timer = 0;
    }
    if (!store.loaded) return;
    if (store.busy) {
      store.again = true;
      return;
    }
    store.busy = true;
    FS.syncfs(false, function (err) {
      store.busy = false;
      if (err) {
        store.writeProblem = 'writing to the browser storage failed (' + describe(err) + ')';
      } else {
        store.writeProblem = '';
        store.writes++;
      }
      if (store.again) {
        store.again = false;
        writeBack();
      }
    });
  }

  page.dataChanged = function () {
    if (store.loaded && !store.timer) store.timer = setTimeout(writeBack, WRITE_BACK_DELAY_MS);
  };
  page.flush = writeBack;
  page.savingProblem = function () {
    if (!store.loaded) return store.problem;
    return store.writeProblem;
  };
  // For tests: whether a write-back is pending or running, and how many finished.
  page.storageState = function () {
    return {
      loaded: store.loaded,
      pending: !!store.timer || store.busy,
      writes: store.writes,
      problem: page.savingProblem(),
    };
  };

  // A hidden page is in the background: its sound stops (the game's frames
  // stop with the display's) and what it saved is written back.
  function audioContext() {
    return Module['SDL2'] && Module['SDL2'].audioContext;
  }
  document.addEventListener('visibilitychange', function () {
    var ctx = audioContext();
    if (document.visibilityState === 'hidden') {
      if (ctx && ctx.state === 'running') ctx.suspend();
      writeBack();
    } else if (ctx && ctx.state === 'suspended') {
      ctx.resume();
    }
  });
  window.addEventListener('pagehide', writeBack);

  Module['preRun'] = [].concat(Module['preRun'] || []);
  Module['preRun'].push(function () {
    // The game keeps its stores in $XDG_DATA_HOME/furrow.
    FS.mkdir(SAVE_ROOT);
    ENV['XDG_DATA_HOME'] = SAVE_ROOT;
    var idb = null;
    try {
      idb = window.indexedDB;
    } catch (e) {
      idb = null;  // some browsers throw when storage is off
    }
    if (!idb) {
      store.problem = 'this browser keeps no storage for the page (no IndexedDB)';
      return;
    }
    try {
      FS.mount(IDBFS, {}, SAVE_ROOT);
    } catch (e) {
      store.problem = 'the browser storage cannot be used (' + describe(e) + ')';
      return;
    }
    addRunDependency('furrow-saved-data');
    var settled = false;
    function settle(err) {
      if (settled) return;
      settled = true;
      if (err) {
        store.problem = 'the browser storage cannot be opened (' + describe(err) + ')';
        // A late answer fills /save; the game plays on a folder of its own.
        FS.mkdir('/memory');
        ENV['XDG_DATA_HOME'] = '/memory';
      } else {
        store.loaded = true;
        store.problem = '';
      }
      removeRunDependency('furrow-saved-data');
    }
    var timeout = setTimeout(function () {
      settle(new Error('no answer in ' + OPEN_TIMEOUT_MS / 1000 + ' s'));
    }, OPEN_TIMEOUT_MS);
    FS.syncfs(true, function (err) {
      clearTimeout(timeout);
      settle(err);
    });
  });
})();
