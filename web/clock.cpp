// WebClock: timers and display frames kept in C++, scheduled by the page.
#include "web/clock.h"

#include <emscripten/emscripten.h>

namespace {
zl::WebClock* current = nullptr;
}

extern "C" {
double zl_clock_now();
double zl_clock_monotonic();
void zl_clock_start(int id, double ms, int repeat);
void zl_clock_stop(int id);
void zl_clock_request_frame();

EMSCRIPTEN_KEEPALIVE void zl_clock_fire(int id) {
    // A timer may still fire after its clock is gone; it is then dropped.
    if (current) current->fire(id);
}
EMSCRIPTEN_KEEPALIVE void zl_clock_frame(double timestampMs) {
    if (current) current->frame(timestampMs);
}
}

namespace zl {

// The newest clock receives all callbacks from the page.
WebClock::WebClock() { current = this; }
WebClock::~WebClock() {
    // An older clock being destroyed must not disconnect a newer one.
    if (current == this) current = nullptr;
}

double WebClock::nowMs() { return zl_clock_now(); }
double WebClock::monotonicMs() { return zl_clock_monotonic(); }

int WebClock::add(double ms, Task task, bool repeat) {
    // Ids start at 1 and are not reused, so a late callback cannot hit another timer.
    int id = ++nextId_;
    timers_[id] = Timer{std::move(task), repeat};
    zl_clock_start(id, ms, repeat ? 1 : 0);
    return id;
}

int WebClock::setTimeout(double ms, Task task) { return add(ms, std::move(task), false); }
int WebClock::setInterval(double ms, Task task) { return add(ms, std::move(task), true); }

void WebClock::clearTimer(int id) {
    // An unknown id, or a one-shot that already ran, erases nothing and the page is not called.
    if (timers_.erase(id)) zl_clock_stop(id);
}

void WebClock::requestFrame(FrameTask task) {
    // Three tasks queued before a frame share one browser request.
    if (frameTasks_.empty()) zl_clock_request_frame();
    frameTasks_.push_back(std::move(task));
}

void WebClock::fire(int id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    if (it->second.repeat) {
        Task task = it->second.task;  // the task may clear its own timer
        task();
        return;
    }
    Task task = std::move(it->second.task);
    // Erased before running, so the task can add timers or clear its own id without harm.
    timers_.erase(it);
    task();
}

void WebClock::frame(double timestampMs) {
    std::vector<FrameTask> tasks;
    tasks.swap(frameTasks_);  // tasks asking for the next frame land in a fresh list
    for (auto& task : tasks) task(timestampMs);
}

}  // namespace zl
