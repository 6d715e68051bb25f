// The site's service worker: keeps the app's files so that the page opens without a network, and
// asks the network only what it must.
//
// - What it keeps belongs to one build of the site, in the cache "respirello-build-ID", ID being
//   build-id.json's {"build"}; the ID kept last is in the cache "respirello-meta". Installing
//   keeps the core files (the page, the glue, the wasm, the manifest and its icons); every other
//   file of the site (the packs of resources, fetched as the page needs them) is kept as it is
//   fetched, and those the page fetched before the worker took it over are kept when the page
//   names them (install.js posts {keep: [URL, ...]}).
// - Each visit (a navigation to the page) first fetches build-id.json from the network,
//   revalidated (a 304 when it is unchanged): the same ID opens the kept page; another one keeps
//   the new build's core files, opens them and drops the old build; no answer within
//   kCheckTimeoutMs (offline, or a network that never answers) opens the kept page.
// - The pollen service's API is never kept nor answered here: its requests go to the network as
//   they would without a worker, and fail offline (the board's network-error alert).
'use strict';

const kBuildPrefix = 'respirello-build-';
const kMeta = 'respirello-meta';
const kCheck = 'build-id.json';
const kCheckTimeoutMs = 4000;
const kCore = [
  './',
  'respirello.js',
  'respirello.wasm',
  'install.js',
  'early_start.js',
  'manifest.webmanifest',
  'icons/icon-192.png',
  'icons/icon-512.png',
  'icons/icon-maskable-512.png',
];
const kApiPrefix = '/floravento/';

const scope = new URL(self.registration.scope);
const checkUrl = new URL(kCheck, scope).href;
const pageUrl = new URL('./', scope).href;

// Whether a request is one of the site's files this worker keeps.
function kept(url) {
  return url.origin === scope.origin && url.pathname.startsWith(scope.pathname) &&
         !url.pathname.startsWith(kApiPrefix) && url.href.split('?')[0] !== checkUrl;
}

async function currentBuild() {
  const meta = await caches.open(kMeta);
  const answer = await meta.match('current');
  return answer ? answer.text() : null;
}

// build-id.json's ID from the network, or null (offline, an error, no answer in time).
async function latestBuild() {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), kCheckTimeoutMs);
  try {
    const answer = await fetch(checkUrl, {cache: 'no-cache', signal: controller.signal});
    if (!answer.ok) return null;
    const body = await answer.json();
    return typeof body.build === 'string' && body.build ? body.build : null;
  } catch (e) {
    return null;
  } finally {
    clearTimeout(timer);
  }
}

// Keeps the core files of build `id`, makes it the current one and drops every other build.
// Fails (keeping the current build) when a core file cannot be fetched.
async function adopt(id) {
  const cache = await caches.open(kBuildPrefix + id);
  await cache.addAll(kCore.map((path) => new Request(new URL(path, scope), {cache: 'no-cache'})));
  const meta = await caches.open(kMeta);
  await meta.put('current', new Response(id));
  for (const name of await caches.keys()) {
    if (name.startsWith(kBuildPrefix) && name !== kBuildPrefix + id) await caches.delete(name);
  }
}

async function openPage(request) {
  let id = await currentBuild();
  const latest = await latestBuild();
  if (latest && latest !== id) {
    try {
      await adopt(latest);
      id = latest;
    } catch (e) {
      // The new build could not be kept whole: the kept one still opens.
    }
  }
  if (id) {
    const cache = await caches.open(kBuildPrefix + id);
    const page = await cache.match(pageUrl);
    if (page) return page;
  }
  return fetch(request);
}

async function openFile(request) {
  const id = await currentBuild();
  if (!id) return fetch(request);
  const cache = await caches.open(kBuildPrefix + id);
  const found = await cache.match(request, {ignoreVary: true});
  if (found) return found;
  const answer = await fetch(request);
  if (answer.status === 200 && answer.type === 'basic') await cache.put(request, answer.clone());
  return answer;
}

// Keeps the files the page names that this build does not hold yet.
async function keep(urls) {
  const id = await currentBuild();
  if (!id || !Array.isArray(urls)) return;
  const cache = await caches.open(kBuildPrefix + id);
  for (const text of urls.slice(0, 256)) {
    let url;
    try {
      url = new URL(text, scope);
    } catch (e) {
      continue;
    }
    if (!kept(url) || (await cache.match(url.href, {ignoreVary: true}))) continue;
    try {
      await cache.add(new Request(url.href, {cache: 'no-cache'}));
    } catch (e) {
      // Gone or unreachable: fetched again when the page needs it.
    }
  }
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const id = await latestBuild();
    if (!id) throw new Error('the site names no build (' + kCheck + ')');
    await adopt(id);
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

self.addEventListener('message', (event) => {
  if (event.data && event.data.keep) event.waitUntil(keep(event.data.keep));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (!kept(url)) return;  // the API, the check, other origins: the network's
  const page = url.pathname === scope.pathname || url.pathname === scope.pathname + 'index.html';
  if (request.mode === 'navigate' && page) {
    event.respondWith(openPage(request));
  } else if (request.mode !== 'navigate') {
    event.respondWith(openFile(request));
  }
});
