// The service worker: keeps the game's files so that after one visit it
// starts with no network. One cache a build (the version below is a hash of
// the files, filled in when the site is made), so a page always gets the
// files of one build together.
//
// A new build: the browser fetches this file afresh on each visit; when it
// changed, the new worker fills its own cache (asking the server whether each
// file changed, so what the browser already holds is not sent again) and
// waits. The page that is running tells it to take over once the game has
// loaded all it needs (page.js), so no page ever loads half from one build
// and half from another; the next visit then runs the new build, and the
// older caches go.
'use strict';
var CACHE = 'furrow-@FURROW_SITE_VERSION@';
var FILES = [@FURROW_SITE_FILES@];

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return Promise.all(FILES.map(function (f) {
      // The page by the address the player opens (the folder), as the browser got it.
      return fetch(new Request(f === 'index.html' ? './' : f, { cache: 'no-cache' })).then(function (res) {
        if (!res.ok) throw new Error(f + ': ' + res.status + ' ' + res.statusText);
        // A page answered after a redirect cannot answer a navigation: keep its content alone.
        if (res.redirected) res = new Response(res.body, { status: res.status, statusText: res.statusText, headers: res.headers });
        return cache.put(f, res);
      });
    }));
  }).then(function () {
    // The first worker has no page to wait for.
    return self.registration.active ? null : self.skipWaiting();
  }));
});

self.addEventListener('message', function (event) {
  if (event.data === 'furrow-take-over') self.skipWaiting();
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (k) {
      return k.indexOf('furrow-') === 0 && k !== CACHE;
    }).map(function (k) {
      return caches.delete(k);
    }));
  }).then(function () {
    return self.clients.claim();
  }));
});

// The game's own files from the cache (the address with or without
// index.html, with or without a query); anything else goes to the network
// as usual.
self.addEventListener('fetch', function (event) {
  var req = event.request;
  if (req.method !== 'GET') return;
  var url = new URL(req.url);
  if (url.origin !== self.location.origin) return;
  var scope = new URL(self.registration.scope);
  if (url.pathname.indexOf(scope.pathname) !== 0) return;
  var name = url.pathname.slice(scope.pathname.length) || 'index.html';
  if (FILES.indexOf(name) < 0) return;
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(name).then(function (hit) {
      return hit || fetch(req).then(function (res) {
        if (res.ok) cache.put(name, res.clone());
        return res;
      });
    });
  }));
});
