// The Clock port: wall time, a monotonic clock, one-shot and repeating timers, and display
// frames. Timers and frames run on the game's one thread, between frames, never during one.
#pragma once

#include <functional>

namespace zl {

class Clock {
public:
    using Task = std::function<void()>;
    using FrameTask = std::function<void(double timestampMs)>;

    virtual ~Clock() = default;
    virtual double nowMs() = 0;        // wall clock, milliseconds since the Unix epoch
    virtual double monotonicMs() = 0;  // the display frames' time base
    virtual int setTimeout(double ms, Task task) = 0;  // returns a timer id > 0
    virtual int setInterval(double ms, Task task) = 0;
    virtual void clearTimer(int id) = 0;  // an unknown or finished id is ignored
    virtual void requestFrame(FrameTask task) = 0;  // one call of task at the next display frame
};

}  // namespace zl
