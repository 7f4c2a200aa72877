// Boots the page: loads the game module (the C++ game compiled to WebAssembly) and starts
// it, and registers the offline cache where it applies. No inline scripts and no eval: this
// file and the game module are allowed by their hashes in the page's policy.
import createZephlark from './index.js';

// The offline cache serves installed copies of the game. It is left out on plain http (the
// desktop host) and on the machine itself (development and tests), where stale files would
// only get in the way.
function offlineCacheApplies() {
  return 'serviceWorker' in navigator && location.protocol === 'https:' &&
         !location.hostname.startsWith('localhost') && !location.hostname.startsWith('127.');
}

function registerOfflineCache() {
  navigator.serviceWorker.register('./sw.js').catch(() => {});
}

if (offlineCacheApplies()) {
  if (document.readyState === 'complete') registerOfflineCache();
  else window.addEventListener('load', registerOfflineCache, { once: true });
}

// A crash of the game (an abort, or a trap while booting) must be seen, not swallowed by
// the module's own promise: it is reported as an error on the console.
const report = (what) => console.error('zephlark stopped:', what);
// What the game would otherwise make while it starts, made here instead while its module is on
// the way: the page's number format (making the first one loads the locale's data).
const early = {};
createZephlark({
  early,
  // Where the desktop updater's binding is (its name carries a content hash): the update
  // check imports it from Module.updaterModule when it runs in the desktop host.
  updaterModule: new URL('./dist-js.js', import.meta.url).href,
  onAbort: report,
  quit: (status, error) => {
    // main() returning passes here too, as an ExitStatus: the game lives on in its callbacks.
    if (!(error && error.name === 'ExitStatus' && status === 0)) report(error);
    throw error;
  },
}).catch(report);
try {
  early.numberFormat = new Intl.NumberFormat(undefined, { maximumFractionDigits: 0 });
} catch (e) {
  // no locale support: the game writes plain digits
}
