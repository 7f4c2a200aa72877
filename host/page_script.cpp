// The page side of the bridge and the link interception, injected at document start.
#include "host/page_script.h"

namespace zl::host {

// Builds the bridge script as text, joining the channel name between two raw strings so that
// script and host code can share one constant. The name goes in unescaped, so it must hold no
// quote or backslash. The script stops early if the channel is missing or window.zlHost exists, so
// a second run adds no second click listener. The click handler sends its request through the same
// invoke as the page, and cancels the normal navigation only once the address has parsed and its
// scheme is listed.
std::string pageScript() {
    return R"js((() => {
  'use strict';
  const channel = window.webkit?.messageHandlers?.[')js" + std::string(bridgeChannel) + R"js('];
  if (!channel || window.zlHost) return;

  // Calls travel as JSON text; the host answers with JSON text or refuses with a message.
  const invoke = (cmd, args) =>
    channel.postMessage(JSON.stringify({ cmd: String(cmd), args: args ?? {} })).then(
      (text) => JSON.parse(text),
      (error) => { throw error instanceof Error ? error : new Error(String(error)); });
  Object.defineProperty(window, 'zlHost', { value: Object.freeze({ invoke }) });

  // Links meant for a new window (or Ctrl/Shift-clicked) open in the system's browser,
  // mail or telephone handler; the game's own window stays where it is.
  const handedOver = ['http:', 'https:', 'mailto:', 'tel:'];
  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const link = event.target instanceof Element ? event.target.closest('a[href]') : null;
    if (!link) return;
    const target = link.getAttribute('target') || document.querySelector('base[target]')?.target || '';
    if (target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
    let address;
    try {
      address = new URL(link.getAttribute('href'), document.baseURI);
    } catch {
      return;
    }
    if (!handedOver.includes(address.protocol)) return;
    event.preventDefault();
    invoke('opener.open_url', { url: address.href }).catch(() => {});
  });
})();
)js";
}

}  // namespace zl::host
