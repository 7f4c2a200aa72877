// The clipboard, share sheet and URL opener (an Emscripten --js-library), called from
// web/outside.cpp. Implements: navigator.clipboard.writeText and navigator.share, whose promises
// answer through _zl_outside_done (always later, never during the call); the URL opener through
// the desktop host's page bridge (window.zlHost), the Android shell's window, or window.open.
// Addresses are resolved against the page and only mailto:, tel:, http: and https: ones leave.
// Not implemented: reading the clipboard, sharing files.

mergeInto(LibraryManager.library, {
  $zlOutside__deps: ['$zlText'],
  $zlOutside: {
    // Answers the request with settle(true) or settle(false, error) once the browser's promise
    // settles; a call that throws is refused.
    answer: function (request, call, settle) {
      var promise;
      try {
        promise = call();
      } catch (e) {
        promise = Promise.reject(e);
      }
      Promise.resolve(promise).then(
        function () { _zl_outside_done(request, settle(true)); },
        function (e) { _zl_outside_done(request, settle(false, e)); });
    },
    // The absolute address when it may leave the game, else null.
    address: function (url, length) {
      try {
        var address = new URL(zlText.read(url, length), document.baseURI);
        return ['http:', 'https:', 'mailto:', 'tel:'].indexOf(address.protocol) >= 0 ? address.href : null;
      } catch (e) {
        return null;
      }
    },
    go: function (address) {
      try {
        window.location.assign(address);
      } catch (e) {
        // a navigation the page may not make: the game stays where it is
      }
    },
  },

  zl_clipboard_available: function () {
    return navigator.clipboard && typeof navigator.clipboard.writeText === 'function' ? 1 : 0;
  },

  zl_clipboard_write__deps: ['$zlOutside', '$zlText'],
  zl_clipboard_write: function (request, text, textLength) {
    var value = zlText.read(text, textLength);
    zlOutside.answer(request, function () { return navigator.clipboard.writeText(value); },
                     function (written) { return written ? 1 : 0; });
  },

  zl_share_available: function () {
    return typeof navigator.share === 'function' ? 1 : 0;
  },

  // Answers 0 shared, 1 cancelled by the player (the browser's AbortError), 2 failed.
  zl_share__deps: ['$zlOutside', '$zlText'],
  zl_share: function (request, title, titleLength, text, textLength, url, urlLength) {
    var data = { title: zlText.read(title, titleLength), text: zlText.read(text, textLength),
                 url: zlText.read(url, urlLength) };
    zlOutside.answer(request, function () { return navigator.share(data); },
                     function (shared, e) { return shared ? 0 : e && e.name === 'AbortError' ? 1 : 2; });
  },

  zl_opener_open__deps: ['$zlOutside'],
  zl_opener_open: function (url, urlLength) {
    var address = zlOutside.address(url, urlLength);
    if (!address) return;
    var host = window.zlHost;
    if (host && typeof host.invoke === 'function') {
      host.invoke('opener.open_url', { url: address }).catch(function () { zlOutside.go(address); });
      return;
    }
    if (window.zlNative && window.zlNative.isNative) {
      zlOutside.go(address);
      return;
    }
    // Not 'noopener': with it window.open answers null even when a window opened, and a blocked
    // pop-up could not be told apart. The link back is cut by hand before the new page loads.
    var opened = null;
    try {
      opened = window.open(address, '_blank');
    } catch (e) {
      opened = null;
    }
    if (opened) opened.opener = null;
    else zlOutside.go(address);
  },

  zl_opener_navigate__deps: ['$zlOutside'],
  zl_opener_navigate: function (url, urlLength) {
    var address = zlOutside.address(url, urlLength);
    if (address) zlOutside.go(address);
  },
});
