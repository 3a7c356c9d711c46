// The service worker: keeps the game's files so that after one visit it
// starts with no network. One cache a build (the version below is a hash of
// the files, filled in when the site is made); a new build's worker fills its
// own cache and removes the older ones once it takes over.
'use strict';
var CACHE = 'furrow-@FURROW_SITE_VERSION@';
var FILES = [@FURROW_SITE_FILES@];

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return cache.addAll(FILES.map(function (f) {
      return new Request(f, { cache: 'reload' });
    }));
  }).then(function () {
    return self.skipWaiting();
  }));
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
// index.html); anything else goes to the network as usual.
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
