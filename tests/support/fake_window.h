// A Window with settable size, pixel ratio and address, recording pointer captures.
#pragma once

#include <string>
#include <vector>

#include "platform/window.h"

namespace zl::test {

// Answers window queries from plain members that a test can change between calls, and keeps the
// requests made of it: captured pointers, vibrations and the fullscreen flag. Numbers come out as
// bare digits, so 12345 gives "12345" with no grouping.
class FakeWindow : public Window {
public:
    double width = 560;
    double height = 900;
    double ratio = 1;
    std::string search;
    std::vector<int> captured;
    // Null until listen() is called, and not owned: the sink has to outlive the events a test
    // sends through it.
    WindowEvents* events = nullptr;

    double innerWidth() override { return width; }
    double innerHeight() override { return height; }
    double devicePixelRatio() override { return ratio; }
    std::string query() override { return search; }
    std::string localeNumber(long long n) override { return std::to_string(n); }
    void capturePointer(int pointerId) override { captured.push_back(pointerId); }
    void listen(WindowEvents& sink) override { events = &sink; }
    std::vector<std::pair<int, double>> vibrations;  // (ms, strength)
    bool fullscreenAllowed = false, fullscreen = false;
    void vibrate(int ms, double strength) override { vibrations.emplace_back(ms, strength); }
    bool canFullscreen() override { return fullscreenAllowed; }
    bool isFullscreen() override { return fullscreen; }
    void setFullscreen(bool on) override { fullscreen = on; }
};

}  // namespace zl::test
