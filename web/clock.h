// WebClock: the Clock port over Date.now, performance.now, setTimeout/setInterval and
// requestAnimationFrame (see web/clock.js). Tasks live here, keyed by id; the page only
// holds the ids and calls back through zl_clock_fire and zl_clock_frame.
#pragma once

#include <map>
#include <vector>

#include "platform/clock.h"

namespace zl {

class WebClock final : public Clock {
public:
    WebClock();
    ~WebClock() override;

    double nowMs() override;
    double monotonicMs() override;
    int setTimeout(double ms, Task task) override;
    int setInterval(double ms, Task task) override;
    void clearTimer(int id) override;
    void requestFrame(FrameTask task) override;

    void fire(int id);
    void frame(double timestampMs);

private:
    struct Timer {
        Task task;
        bool repeat;
    };
    int add(double ms, Task task, bool repeat);
    std::map<int, Timer> timers_;
    std::vector<FrameTask> frameTasks_;  // every task asked for the next display frame
    int nextId_ = 0;
};

}  // namespace zl
