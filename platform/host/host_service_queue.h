#pragma once
// The host's service threads: the threads on which the host calls the plug-in (parameter
// changes, button actions), several at once. Work queued from a service thread is fine; drain
// waits until nothing is queued or running, including work queued while draining.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class HostServiceQueue {
public:
    explicit HostServiceQueue(unsigned threadCount);
    ~HostServiceQueue();  // runs what is queued, then stops the threads
    HostServiceQueue(const HostServiceQueue&) = delete;
    HostServiceQueue& operator=(const HostServiceQueue&) = delete;

    void async(std::function<void()> work);
    // Waits until every queued piece of work has run (from a service thread: every other piece).
    void drain();
    bool onServiceThread() const;

private:
    void run();

    mutable std::mutex lock_;
    std::condition_variable workReady_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> queue_;
    std::size_t running_ = 0;
    std::size_t drainingWork_ = 0;  // running work that is itself waiting in drain
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};
