// The clipboard, share sheet and URL opener: requests forwarded to web/outside.js, and the
// browser's later answers handed to whoever asked.
#include "web/outside.h"

#include <emscripten/emscripten.h>

#include <functional>
#include <map>
#include <utility>

#include "web/text.h"

namespace {

// Requests the browser has not answered yet, by id: what to do with the answer.
std::map<int, std::function<void(int)>> waiting;
int lastRequest = 0;

int awaitAnswer(std::function<void(int)> onAnswer) {
    waiting[++lastRequest] = std::move(onAnswer);
    return lastRequest;
}

}  // namespace

extern "C" {
int zl_clipboard_available();
void zl_clipboard_write(int request, const char* text, int textLength);
int zl_share_available();
void zl_share(int request, const char* title, int titleLength, const char* text, int textLength, const char* url,
              int urlLength);
void zl_opener_open(const char* url, int urlLength);
void zl_opener_navigate(const char* url, int urlLength);

// The browser's answer to a request: 1/0 for the clipboard; 0 shared, 1 cancelled, 2 failed for a share.
EMSCRIPTEN_KEEPALIVE void zl_outside_done(int request, int answer) {
    auto it = waiting.find(request);
    if (it == waiting.end()) return;
    auto onAnswer = std::move(it->second);
    waiting.erase(it);
    onAnswer(answer);
}
}

namespace zl {

bool WebClipboard::available() { return zl_clipboard_available() != 0; }

void WebClipboard::writeText(std::string_view text, Done done) {
    int request = awaitAnswer([done = std::move(done)](int written) {
        if (done) done(written == 1);
    });
    zl_clipboard_write(request, text.data(), byteLength(text));
}

bool WebShare::available() { return zl_share_available() != 0; }

void WebShare::share(const ShareData& data, Done done) {
    int request = awaitAnswer([done = std::move(done)](int answer) {
        if (!done) return;
        done(answer == 0 ? ShareOutcome::shared : answer == 1 ? ShareOutcome::cancelled : ShareOutcome::failed);
    });
    zl_share(request, data.title.data(), byteLength(data.title), data.text.data(), byteLength(data.text),
             data.url.data(), byteLength(data.url));
}

void WebOpener::open(std::string_view url) { zl_opener_open(url.data(), byteLength(url)); }
void WebOpener::navigate(std::string_view url) { zl_opener_navigate(url.data(), byteLength(url)); }

}  // namespace zl
