// The offline cache of the web build: pages come from the network first (a copy is kept for
// offline use), every other file of this origin from the cache first. Built file names carry
// a content hash, so a cached file never goes stale; a new release simply adds new names.
const CACHE = 'zephlark-v1';

self.addEventListener('install', () => self.skipWaiting());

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

function keep(event, cache, request, response) {
  if (response.ok) event.waitUntil(cache.put(request, response.clone()).catch(() => {}));
}

async function networkFirst(event) {
  const cache = await caches.open(CACHE);
  try {
    const response = await fetch(event.request);
    keep(event, cache, event.request, response);
    return response;
  } catch (error) {
    const cached = await cache.match(event.request);
    if (cached) return cached;
    throw error;
  }
}

async function cacheFirst(event) {
  const cache = await caches.open(CACHE);
  const cached = await cache.match(event.request);
  if (cached) return cached;
  const response = await fetch(event.request);
  keep(event, cache, event.request, response);
  return response;
}
