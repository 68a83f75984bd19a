/*
 * Counts running threads under one mutex, so a waiter can sleep on the condition variable until
 * the count returns to zero.
 */
#include "platform/system/detached_threads.h"

#include <thread>
#include <utility>

void DetachedThreads::start(std::function<void()> body) {
    {
        // Counting before the thread exists keeps a waiter from seeing zero while a start is under
        // way.
        std::lock_guard lock(mutex_);
        ++running_;
    }
    try {
        std::thread([this, body = std::move(body)] {
            body();
            ended();  // after the body's last step
        }).detach();
    } catch (...) {
        ended();
        throw;
    }
}

bool DetachedThreads::waitForAll(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return done_.wait_for(lock, timeout, [&] { return running_ == 0; });
}

void DetachedThreads::ended() {
    std::lock_guard lock(mutex_);
    --running_;
    done_.notify_all();
}
