// A fixed set of threads that run work handed to them in the order it came: where the routes run
// what may wait (the database), so that the I/O threads never do.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zl::server {

class WorkPool {
public:
    explicit WorkPool(int threads) {
        for (int i = 0; i < std::max(1, threads); ++i) threads_.emplace_back([this] { serve(); });
    }
    // Work not started yet is dropped; work under way is waited for.
    ~WorkPool() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            queue_.clear();
        }
        waiting_.notify_all();
        for (auto& thread : threads_) thread.join();
    }
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;

    void post(std::function<void()> work) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            queue_.push_back(std::move(work));
        }
        waiting_.notify_one();
    }

private:
    void serve() {
        for (;;) {
            std::function<void()> work;
            {
                std::unique_lock lock(mutex_);
                waiting_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
                if (stopping_) return;
                work = std::move(queue_.front());
                queue_.pop_front();
            }
            work();
        }
    }

    std::mutex mutex_;
    std::condition_variable waiting_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace zl::server
