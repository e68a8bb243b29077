#pragma once
// One thread that owns a context (a database connection, an HTTP client) and
// runs the jobs posted to it one at a time, in the order they were posted:
// what the cloud document stores share. The context is made, used and
// destroyed on the worker thread only. A context that has a timer of its own
// (`std::optional<time_point> timerDue()` and `void onTimer()`) has it run
// between jobs once it is due (the HTTP store's retry of a kept update).

#include <chrono>
#include <concepts>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "platform/error_log.hpp"

namespace platform {

template <typename Context>
class WorkerQueue {
public:
    using Job = std::function<void(Context&)>;
    using MakeContext = std::function<std::unique_ptr<Context>()>;

    // `make` runs first, on the worker.
    explicit WorkerQueue(MakeContext make) : worker_([this, make = std::move(make)] { run(make); }) {}

    // Runs every job already posted (a stopping store's requests still get
    // their callbacks), then destroys the context and ends the thread.
    ~WorkerQueue() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        worker_.join();
    }
    WorkerQueue(const WorkerQueue&) = delete;
    WorkerQueue& operator=(const WorkerQueue&) = delete;

    void post(Job job) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        wake_.notify_one();
    }

    // Waits until every job posted before the call has run, at most `within`;
    // false when some were still under way then. Returns at once on the
    // worker itself, where waiting would never end.
    bool waitUntilIdle(std::chrono::milliseconds within = std::chrono::milliseconds::max()) {
        if (std::this_thread::get_id() == worker_.get_id()) return true;
        // Shared, so the worker never touches a promise that left the caller's frame.
        auto reached = std::make_shared<std::promise<void>>();
        std::future<void> f = reached->get_future();
        post([reached](Context&) { reached->set_value(); });
        if (within == std::chrono::milliseconds::max()) {
            f.wait();
            return true;
        }
        return f.wait_for(within) == std::future_status::ready;
    }

private:
    static constexpr bool kHasTimer = requires(Context& c) {
        { c.timerDue() } -> std::same_as<std::optional<std::chrono::steady_clock::time_point>>;
        c.onTimer();
    };

    // A job or a timer that throws must not take the worker, and every later request, with it.
    template <typename Work>
    static void guarded(Work&& work) {
        try {
            work();
        } catch (const std::exception& e) {
            logError(std::string("cloud document request failed: ") + e.what());
        } catch (...) {
            logError("cloud document request failed");
        }
    }

    void run(const MakeContext& make) {
        std::unique_ptr<Context> context = make();
        std::unique_lock lock(mutex_);
        for (;;) {
            std::optional<std::chrono::steady_clock::time_point> due;
            if constexpr (kHasTimer) due = context->timerDue();
            auto ready = [this] { return stopping_ || !jobs_.empty(); };
            if (due) wake_.wait_until(lock, *due, ready);
            else wake_.wait(lock, ready);
            if (!jobs_.empty()) {
                // Stopping only once the queue is empty: every request still gets its callback.
                Job job = std::move(jobs_.front());
                jobs_.pop_front();
                lock.unlock();
                guarded([&] { job(*context); });
                job = nullptr;  // its captures go here, outside the lock
                lock.lock();
                continue;
            }
            if (stopping_) break;
            if constexpr (kHasTimer) {
                if (due && std::chrono::steady_clock::now() >= *due) {
                    lock.unlock();
                    guarded([&] { context->onTimer(); });
                    lock.lock();
                }
            }
        }
        lock.unlock();
        context.reset();
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::thread worker_;  // last: it starts once everything above is ready
};

}  // namespace platform
