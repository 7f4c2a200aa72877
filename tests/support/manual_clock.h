// A Clock that moves only when the test says so: advance() runs the due timers in time
// order, frame() delivers one display frame at the current monotonic time.
#pragma once

#include <map>
#include <utility>

#include "platform/clock.h"

namespace zl::test {

class ManualClock : public Clock {
public:
    double wall = 1'797'422'400'000;  // 2026-12-16 12:00 UTC
    double mono = 1000;

    double nowMs() override { return wall; }
    double monotonicMs() override { return mono; }
    int setTimeout(double ms, Task task) override { return add(ms, 0, std::move(task)); }
    int setInterval(double ms, Task task) override { return add(ms, ms, std::move(task)); }
    void clearTimer(int id) override { timers_.erase(id); }
    void requestFrame(FrameTask task) override { frame_ = std::move(task); }

    bool framePending() const { return static_cast<bool>(frame_); }

    // Moves both clocks forward by ms, running every timer that falls due on the way.
    void advance(double ms) {
        double end = mono + ms;
        for (;;) {
            auto next = timers_.end();
            for (auto it = timers_.begin(); it != timers_.end(); ++it)
                if (it->second.due <= end && (next == timers_.end() || it->second.due < next->second.due)) next = it;
            if (next == timers_.end()) break;
            wall += next->second.due - mono;
            mono = next->second.due;
            Task task = next->second.task;
            if (next->second.every > 0) next->second.due += next->second.every;
            else timers_.erase(next);
            task();
        }
        wall += end - mono;
        mono = end;
    }

    // Advances by ms and then delivers the pending display frame, if any.
    void frame(double ms) {
        advance(ms);
        if (!frame_) return;
        FrameTask task = std::move(frame_);
        frame_ = nullptr;
        task(mono);
    }

private:
    struct Timer {
        double due;
        double every;
        Task task;
    };
    int add(double ms, double every, Task task) {
        timers_[++nextId_] = Timer{mono + ms, every, std::move(task)};
        return nextId_;
    }
    std::map<int, Timer> timers_;
    FrameTask frame_;
    int nextId_ = 0;
};

}  // namespace zl::test
