// WebWindow: window facts and the entry points through which the page's events arrive.
#include "web/input.h"

#include <emscripten/emscripten.h>

#include <string>

#include "web/text.h"

namespace {
// The window that receives page events. The entry points below are plain C functions with no
// object argument, so they find their target here. The WebWindow constructed last takes the place.
zl::WebWindow* current = nullptr;
// Gives null before a WebWindow exists and also before listen() has supplied a receiver, so events
// arriving that early are dropped.
zl::WindowEvents* sink() { return current ? current->events : nullptr; }
}  // namespace

extern "C" {
double zl_window_width();
double zl_window_height();
double zl_window_dpr();
char* zl_window_query(int* length);  // freed here
char* zl_window_locale_number(double n, int* length);  // freed here
void zl_window_capture(int pointerId);
void zl_window_listen();
void zl_window_vibrate(int ms, double strength);
int zl_window_can_fullscreen();
int zl_window_is_fullscreen();
void zl_window_set_fullscreen(int on);

// phase: 0 down, 1 move, 2 up, 3 cancel
EMSCRIPTEN_KEEPALIVE void zl_input_pointer(int phase, int pointerId, double x) {
    // The cast relies on PointerPhase numbering its values in the same order as phase above.
    if (auto* s = sink()) s->onPointer(static_cast<zl::PointerPhase>(phase), pointerId, x);
}
// Gives 1 when the key's default action is to be suppressed. key and code are freed here.
EMSCRIPTEN_KEEPALIVE int zl_input_key(int down, char* key, int keyLength, char* code, int codeLength) {
    // Both buffers are adopted before the receiver is looked up, so they are taken over even when
    // nobody listens.
    std::string name = zl::adoptText(key, keyLength);
    std::string place = zl::adoptText(code, codeLength);
    auto* s = sink();
    if (!s) return 0;
    if (down) return s->onKeyDown(name, place) ? 1 : 0;
    s->onKeyUp(name, place);
    return 0;
}
EMSCRIPTEN_KEEPALIVE void zl_input_blur() {
    if (auto* s = sink()) s->onBlur();
}
EMSCRIPTEN_KEEPALIVE void zl_input_visibility(int hidden) {
    if (auto* s = sink()) s->onVisibility(hidden != 0);
}
EMSCRIPTEN_KEEPALIVE void zl_input_pagehide() {
    if (auto* s = sink()) s->onPageHide();
}
EMSCRIPTEN_KEEPALIVE void zl_input_resize() {
    if (auto* s = sink()) s->onResize();
}
EMSCRIPTEN_KEEPALIVE void zl_input_gesture() {
    if (auto* s = sink()) s->onGesture();
}
// key: the stored key another page changed; freed here.
EMSCRIPTEN_KEEPALIVE void zl_input_stored(char* key, int keyLength) {
    std::string name = zl::adoptText(key, keyLength);
    if (auto* s = sink()) s->onStored(name);
}
}

namespace zl {

WebWindow::WebWindow() { current = this; }
WebWindow::~WebWindow() {
    // A window destroyed after a newer one was constructed must not unhook the newer one.
    if (current == this) current = nullptr;
}

double WebWindow::innerWidth() { return zl_window_width(); }
double WebWindow::innerHeight() { return zl_window_height(); }
double WebWindow::devicePixelRatio() { return zl_window_dpr(); }

std::string WebWindow::query() {
    int length = 0;
    char* text = zl_window_query(&length);
    return adoptText(text, length);
}

std::string WebWindow::localeNumber(long long n) {
    int length = 0;
    // The number crosses as a double, exact for whole numbers up to 2^53. If the page gives no
    // text, the fallback formats the untouched n as plain digits, so 1234567 becomes "1234567".
    char* text = zl_window_locale_number(static_cast<double>(n), &length);
    return text ? adoptText(text, length) : std::to_string(n);
}

void WebWindow::capturePointer(int pointerId) { zl_window_capture(pointerId); }
void WebWindow::vibrate(int ms, double strength) { zl_window_vibrate(ms, strength); }
bool WebWindow::canFullscreen() { return zl_window_can_fullscreen() != 0; }
bool WebWindow::isFullscreen() { return zl_window_is_fullscreen() != 0; }
void WebWindow::setFullscreen(bool on) { zl_window_set_fullscreen(on ? 1 : 0); }

void WebWindow::listen(WindowEvents& sinkEvents) {
    // Worked out before events is overwritten: the page's listeners are installed on the first
    // call only, and a later call just swaps the receiver. Installing them again could deliver
    // events twice.
    bool first = events == nullptr;
    events = &sinkEvents;
    if (first) zl_window_listen();
}

}  // namespace zl
