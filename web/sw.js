// Keeps the game on the phone: the first visit caches every file of this build, and from then on
// the game starts from the cache, with or without a network. The cache is named after the build
// (a hash of its files), so a new build fills a new cache on the next visit and drops the old one.
// tools/web-pack.py fills in the build and its file list.
const BUILD = "{{BUILD}}";
const FILES = {{FILES}};
const CACHE = "stackrun-" + BUILD;

self.addEventListener("install", event => {
  // Fetched past the browser's HTTP cache: the files of this build, not a stale copy.
  event.waitUntil(caches.open(CACHE)
    .then(cache => cache.addAll(FILES.map(f => new Request(f, { cache: "reload" }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener("activate", event => {
  event.waitUntil(caches.keys()
    .then(keys => Promise.all(keys.filter(k => k.startsWith("stackrun-") && k !== CACHE).map(k => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener("fetch", event => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== location.origin) return;
  if (request.mode === "navigate") {
    // The page names the build's files: ask the network first so a new build is seen at once;
    // start from the cached page (whatever the address options) when there is no network, or
    // when it is too slow to answer.
    const cached = () => caches.match("./", { cacheName: CACHE, ignoreSearch: true });
    event.respondWith(new Promise(resolve => {
      const slow = setTimeout(() => cached().then(page => page && resolve(page)), 4000);
      fetch(request).then(response => { clearTimeout(slow); resolve(response); },
                          () => { clearTimeout(slow); cached().then(page => resolve(page || Response.error())); });
    }));
    return;
  }
  // Everything else has its content hash in its name, or changes only with the page.
  // Looked up by the cache's name, never opened: opening makes the cache anew, and an old worker
  // still answering the page while a new build activates would bring back the cache it just
  // dropped, for good.
  event.respondWith(caches.match(request, { cacheName: CACHE, ignoreSearch: true })
    .then(cached => cached || fetch(request)));
});
