// The network and the cryptographic random source (an Emscripten --js-library), called from
// web/http.cpp. Implements: fetch with its method, headers, text body and the options no-store,
// keepalive and no-cors, answering through _zl_http_done (always later, never during the call;
// a no-cors answer is opaque: status 0, no body); crypto.getRandomValues straight into the
// game's memory. Not implemented: aborting a request, binary bodies.

mergeInto(LibraryManager.library, {
  zl_http_send__deps: ['$zlText'],
  zl_http_send: function (request, method, methodLength, url, urlLength, headers, headersLength, body, bodyLength,
                          options) {
    var answered = false;
    var answer = function (status, text, error) {
      if (answered) return;
      answered = true;
      var b = zlText.give(text), e = zlText.give(error);
      _zl_http_done(request, status, b[0], b[1], e[0], e[1]);
    };
    var failed = function (e) {
      answer(-1, '', (e && e.message) || String(e) || 'failed');
    };
    try {
      var init = { method: zlText.read(method, methodLength), headers: JSON.parse(zlText.read(headers, headersLength)) };
      if (bodyLength > 0) init.body = zlText.read(body, bodyLength);
      if (options & 1) init.cache = 'no-store';
      if (options & 2) init.keepalive = true;
      if (options & 4) init.mode = 'no-cors';
      fetch(zlText.read(url, urlLength), init).then(function (response) {
        return response.text().then(function (text) { answer(response.status, text, ''); });
      }).catch(failed);
    } catch (e) {
      Promise.resolve().then(function () { failed(e); });
    }
  },

  zl_random_fill: function (out, count) {
    // getRandomValues takes at most 65536 bytes at a time.
    for (var at = 0; at < count; at += 65536)
      crypto.getRandomValues(HEAPU8.subarray(out + at, out + Math.min(count, at + 65536)));
  },
});
