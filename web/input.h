// WebWindow: the Window port over the browser window (see web/input.js): size, pixel ratio,
// the address's query, the locale's number format, pointer capture on <canvas id="game">, and the
// pointer, key, focus, visibility, page-hide, resize and first-gesture events.
// Not implemented: gestures other than pointers (touches arrive as pointers).
#pragma once

#include "platform/window.h"

namespace zl {

class WebWindow final : public Window {
public:
    WebWindow();
    ~WebWindow() override;

    double innerWidth() override;
    double innerHeight() override;
    double devicePixelRatio() override;
    std::string query() override;
    std::string localeNumber(long long n) override;
    void capturePointer(int pointerId) override;
    void listen(WindowEvents& events) override;
    void vibrate(int ms, double strength) override;
    bool canFullscreen() override;
    bool isFullscreen() override;
    void setFullscreen(bool on) override;

    WindowEvents* events = nullptr;
};

}  // namespace zl
