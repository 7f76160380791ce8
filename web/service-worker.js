// service-worker.js -- keeps the whole site, music included, for play
// without a network.  The build puts VERSION (a digest of every file) and
// FILES (the site's files) in front of this.
//
// Each version keeps its files in a cache of its own, filled whole before
// the worker counts as installed; a page is answered only from the cache of
// the worker that controls it.  A new version waits until the page starts
// the game again (it asks the waiting worker to take over before anything
// of the game is loaded), so a game never mixes the files of two versions.
'use strict';
const CACHE = 'velmora-' + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) =>
    // Past the browser's HTTP cache: the files as the server has them now.
    cache.addAll(FILES.map((f) => new Request(f, {cache: 'reload'})))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('velmora-') && n !== CACHE)
      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('message', (event) => {
  if (event.data === 'take over') self.skipWaiting();
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  // The page's own address (with or without a query) is index.html.
  const url = new URL(request.url);
  const key = request.mode === 'navigate' || url.pathname.endsWith('/')
    ? new URL('index.html', location.href).href : url.origin + url.pathname;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(key))
    .then((kept) => kept || fetch(request)));
});
