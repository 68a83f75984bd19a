#pragma once
// Threads started detached that the process can still wait for. A group counts its threads that
// have not ended, so that a teardown (or the program's exit) waits for them before it frees, or
// the process destroys, what they use. A group must outlive its threads: make it once and never
// destroy it (a detached thread may end while the process exits).

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

class DetachedThreads {
public:
    // Runs `body` on a new detached thread, counted in this group until `body` returns. Throws
    // std::system_error when the thread cannot be started; nothing is counted then.
    void start(std::function<void()> body);

    // Waits until every thread of the group has ended, at most `timeout`; whether they have.
    bool waitForAll(std::chrono::milliseconds timeout);

private:
    void ended();

    std::mutex mutex_;
    std::condition_variable done_;
    int running_ = 0;
};
