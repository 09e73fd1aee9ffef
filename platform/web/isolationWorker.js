// A service worker for hosts that cannot send the two headers that make a
// page cross-origin isolated: it adds them to the page's own responses, so
// that after one reload the page gets shared memory and the threaded build.
// Its scope is the page's folder, the narrowest that holds the page's web
// workers (a worker's script is fetched under the scope its address falls
// in). Within it, the page's document is the only one it touches: another
// document beside the bundle, and everything that one loads, come as the
// host sends them, as do responses from other origins. The page names its
// document in the worker's address (?page=index.html). Once the page is gone
// from the host (its address answers that nothing is there, or this
// worker's own script does), the worker unregisters itself.
'use strict';

self.addEventListener('install', () => self.skipWaiting());
self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

const scope = new URL(self.registration.scope);
const folder = scope.pathname;
const pageName = new URL(self.location.href).searchParams.get('page') || 'index.html';

// The page's document, at its own address whatever the query; a folder's
// index also at the folder's.
function isPage(url) {
  if (url.origin !== scope.origin) return false;
  return url.pathname === folder + pageName || (pageName === 'index.html' && url.pathname === folder);
}

// What the page loads from beside it that the isolation concerns: its
// scripts, its workers' scripts and its WebAssembly.
function mayBePageFile(request, url) {
  return url.origin === scope.origin && url.pathname.startsWith(folder) &&
    (request.destination === 'script' || request.destination === 'worker' || url.pathname.endsWith('.wasm'));
}

function isolated(response) {
  if (response.status === 0) return response;  // opaque: nothing to add to
  const headers = new Headers(response.headers);
  headers.set('Cross-Origin-Opener-Policy', 'same-origin');
  headers.set('Cross-Origin-Embedder-Policy', 'require-corp');
  return new Response(response.body, { status: response.status, statusText: response.statusText, headers });
}

function gone(response) { return response.status === 404 || response.status === 410; }

// Whether a request comes from the page's document, and not from another
// document (or a worker) that loads the same files.
async function fromThePage(clientId) {
  const client = clientId && await self.clients.get(clientId);
  return !!client && client.type === 'window' && isPage(new URL(client.url));
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.mode === 'navigate') {
    if (!isPage(url)) return;  // another document: the browser fetches it as ever
    event.respondWith(fetch(request).then((response) => {
      if (!gone(response)) return isolated(response);
      self.registration.unregister();
      return response;
    }));
    // A folder's index may answer with a listing once the page is deleted.
    event.waitUntil(fetch(self.location.href, { method: 'HEAD', cache: 'no-store' })
      .then((response) => { if (gone(response)) self.registration.unregister(); }, () => { /* offline: not gone */ }));
    return;
  }
  if (!mayBePageFile(request, url)) return;
  // A request the browser makes for its cache alone cannot be fetched here.
  if (request.cache === 'only-if-cached' && request.mode !== 'same-origin') return;
  event.respondWith((async () => {
    const response = await fetch(request);
    return await fromThePage(event.clientId) ? isolated(response) : response;
  })());
});
