// The page around the game's module (furrow.js): canvas sizing, the loading
// bar, fullscreen and landscape on the first tap, the "turn your phone"
// screen, new tabs for addresses, the service worker, and window.furrow for
// tests and players (window.furrow.console(line) answers like --console).
// Sizes of the module's files are filled in when the site is made.
(function () {
  'use strict';
  var FILES = { wasm: @FURROW_WASM_BYTES@, data: @FURROW_DATA_BYTES@ };
  // A screen with more pixels per CSS pixel than this is drawn at this ratio
  // and scaled up; and no frame has more pixels than a 1080p screen.
  var MAX_RENDER_SCALE = 2;
  var MAX_PIXELS = 1920 * 1080;

  var canvas = document.getElementById('canvas');
  var loading = document.getElementById('loading');
  var barFill = document.getElementById('bar-fill');
  var loadingText = document.getElementById('loading-text');
  var t0 = performance.now();
  var received = { wasm: 0, data: 0 };
  var started = false;
  var failed = false;
  var errors = [];
  var resolveReady;
  var ready = new Promise(function (r) {
    resolveReady = r;
  });

  function show(el, on) {
    el.hidden = !on;
  }

  function progress() {
    var total = FILES.wasm + FILES.data;
    var got = Math.min(received.wasm, FILES.wasm) + Math.min(received.data, FILES.data);
    var f = total > 0 ? got / total : 0;
    barFill.style.width = (100 * f).toFixed(1) + '%';
    if (!failed) loadingText.textContent = f < 1 ? 'Loading ' + Math.round(100 * f) + ' %' : 'Starting…';
  }

  function fail(why) {
    errors.push(String(why));
    if (started || failed) return;
    failed = true;
    show(loading, true);
    loading.classList.add('failed');
    loadingText.textContent = 'Furrow could not start: ' + why;
  }

  // A tap's user activation lets fullscreen, orientation and storage be asked for.
  var asked = false;
  function firstGesture(e) {
    if (asked) return;
    asked = true;
    if (navigator.storage && navigator.storage.persist) {
      navigator.storage.persisted().then(function (yes) {
        return yes || navigator.storage.persist();
      }).then(function (yes) {
        window.furrow.persistentStorage = !!yes;
      }, function () {});
    }
    if (e.pointerType !== 'touch') return;  // a desktop keeps its window (F11 toggles fullscreen)
    var el = document.documentElement;
    var request = el.requestFullscreen || el.webkitRequestFullscreen;
    function lock() {
      if (screen.orientation && screen.orientation.lock) screen.orientation.lock('landscape').catch(function () {});
    }
    if (!request || document.fullscreenElement) return lock();
    try {
      var p = request.call(el, { navigationUI: 'hide' });
      if (p && p.then) p.then(lock, function () {});
      else lock();
    } catch (err) {
      // Not allowed here (an embedded frame, an old browser): the page stays as it is.
    }
  }
  window.addEventListener('pointerup', firstGesture, true);

  // No page zoom, scrolling, text selection or long-press menu over the game.
  ['gesturestart', 'gesturechange', 'dblclick', 'contextmenu'].forEach(function (type) {
    document.addEventListener(type, function (e) {
      e.preventDefault();
    }, { passive: false });
  });
  document.addEventListener('touchmove', function (e) {
    if (e.target === canvas || e.touches.length > 1) e.preventDefault();
  }, { passive: false });

  // The module's download, counted as it arrives, compiled while it streams.
  function countedFetch(url, key) {
    return fetch(url, { credentials: 'same-origin' }).then(function (response) {
      if (!response.ok) throw new Error(url + ': ' + response.status + ' ' + response.statusText);
      if (!response.body || !window.ReadableStream) {
        received[key] = FILES[key];
        progress();
        return response;
      }
      var reader = response.body.getReader();
      var stream = new ReadableStream({
        pull: function (controller) {
          return reader.read().then(function (r) {
            if (r.done) return controller.close();
            received[key] += r.value.byteLength;
            progress();
            controller.enqueue(r.value);
          });
        },
      });
      return new Response(stream, { headers: { 'Content-Type': 'application/wasm' } });
    });
  }

  var page = {
    // ?uncapped: frames one after the other, not one a display refresh (for
    // measuring what a frame costs; a player's page keeps to the display).
    uncapped: /[?&]uncapped(?:[=&]|$)/.test(location.search),
    renderScale: function () {
      var dpr = window.devicePixelRatio || 1;
      var w = canvas.clientWidth || window.innerWidth;
      var h = canvas.clientHeight || window.innerHeight;
      var s = Math.min(dpr, MAX_RENDER_SCALE);
      if (w * h * s * s > MAX_PIXELS) s = Math.sqrt(MAX_PIXELS / (w * h));
      return s;
    },
    openTab: function (url) {
      var tab = window.open(url, '_blank', 'noopener,noreferrer');
      if (!tab) offerLink(url);  // a blocked pop-up: a link the player can tap
    },
    ready: function () {
      started = true;
      window.furrow.timing.firstFrame = performance.now() - t0;
      show(loading, false);
      resolveReady();
      keepOffline();
    },
    closed: function () {
      var box = document.getElementById('closed');
      if (page.savingProblem && page.savingProblem()) box.querySelector('p').textContent = 'The game has closed.';
      show(box, true);
    },
  };

  // The service worker (sw.js) keeps the site for the next visit with no
  // network. It is registered once the game runs: its first copy of the files
  // then comes from what the browser has just downloaded, not a second time
  // over the network. A new build's worker, found on a later visit (or when
  // the page comes back to the front), waits until this page has loaded all
  // it needs and is then told to take over: the next visit runs the new build.
  function keepOffline() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    var sw = navigator.serviceWorker;
    sw.register('sw.js').then(function (reg) {
      function takeOver(worker) {
        if (worker && reg.active) worker.postMessage('furrow-take-over');
      }
      takeOver(reg.waiting);
      reg.addEventListener('updatefound', function () {
        var worker = reg.installing;
        if (!worker) return;
        worker.addEventListener('statechange', function () {
          if (worker.state === 'installed') takeOver(worker);
        });
      });
      document.addEventListener('visibilitychange', function () {
        if (document.visibilityState === 'visible') reg.update().catch(function () {});
      });
    }, function (err) {
      console.warn('service worker: ' + err);
    });
  }

  function offerLink(url) {
    var box = document.getElementById('link');
    var a = box.querySelector('a');
    a.href = url;
    a.textContent = url;
    show(box, true);
    clearTimeout(offerLink.timer);
    offerLink.timer = setTimeout(function () {
      show(box, false);
    }, 8000);
  }
  document.getElementById('link').addEventListener('click', function () {
    show(this, false);
  });
  document.getElementById('again').addEventListener('click', function () {
    location.reload();
  });

  window.furrow = {
    // One console line; the answer's lines as one string (each ends in \n).
    console: function (line) {
      if (!started) return 'error: the game is still loading\n';
      return Module.ccall('furrow_console_line', 'string', ['string'], [String(line)]);
    },
    ready: ready,
    timing: {},
    errors: errors,
    persistentStorage: false,
    storage: function () {
      return page.storageState ? page.storageState() : null;
    },
  };

  var probe = document.createElement('canvas');
  if (!probe.getContext('webgl2')) {
    fail('this browser has no WebGL2.');
    return;
  }

  window.Module = {
    canvas: canvas,
    furrowPage: page,
    print: function (text) {
      console.log(text);
    },
    printErr: function (text) {
      console.warn(text);
      // The game's own start-up failures ("furrow: ...") are shown on the page.
      if (!started && /^furrow: /.test(text)) fail(text.slice(8));
    },
    setStatus: function (text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (m) {
        received.data = Number(m[1]);
        progress();
      }
    },
    instantiateWasm: function (imports, done) {
      countedFetch('furrow.wasm', 'wasm').then(function (response) {
        return WebAssembly.instantiateStreaming(response, imports);
      }).then(function (r) {
        done(r.instance, r.module);
      }, function (err) {
        fail(err && err.message ? err.message : err);
      });
      return {};
    },
    onAbort: function (what) {
      fail(what);
    },
  };
  window.addEventListener('error', function (e) {
    fail(e.message || 'script error');
  });
  progress();

})();
