// The offline cache of the web build. Installing it stores every file of its build at once, so
// the game starts without a network after a single visit; activating it drops the caches of
// older builds. Pages come from the network first (a copy is kept for offline use), every other
// file of this origin from the cache first: built file names carry a content hash, and the
// build id below changes whenever any file does, so a cached file never goes stale.
// The bundler fills in the build id and the build's files (all but this worker and the page).
const BUILD = '@BUILD@';
const FILES = ['@FILES@'];
const CACHE = 'zephlark-' + BUILD;
const ENTRY = './';  // the page, as the root address names it

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    await cache.addAll([ENTRY, ...FILES]);
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) if (name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(request.mode === 'navigate' ? networkFirst(event) : cacheFirst(event));
});

// A stored answer does not depend on how it travelled (compressed or not).
const MATCH = { ignoreVary: true };

function keep(event, cache, request, response) {
  if (response.ok) event.waitUntil(cache.put(request, response.clone()).catch(() => {}));
}

// The page's own address, with or without "index.html" and whatever its query.
function isEntry(url) {
  const path = new URL(url).pathname;
  const scope = new URL(self.registration.scope).pathname;
  return path === scope || path === scope + 'index.html';
}

async function networkFirst(event) {
  const cache = await caches.open(CACHE);
  try {
    const response = await fetch(event.request);
    keep(event, cache, event.request, response);
    return response;
  } catch (error) {
    const cached = (await cache.match(event.request, MATCH)) ||
                   (isEntry(event.request.url) && (await cache.match(ENTRY, MATCH)));
    if (cached) return cached;
    throw error;
  }
}

async function cacheFirst(event) {
  const cache = await caches.open(CACHE);
  const cached = await cache.match(event.request, MATCH);
  if (cached) return cached;
  const response = await fetch(event.request);
  keep(event, cache, event.request, response);
  return response;
}
