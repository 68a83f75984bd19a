#include "platform/host/host_service_queue.h"

#include <algorithm>

HostServiceQueue::HostServiceQueue(unsigned threadCount) {
    const unsigned count = std::max(1u, threadCount);
    threads_.reserve(count);
    for (unsigned i = 0; i < count; ++i) threads_.emplace_back([this] { run(); });
}

HostServiceQueue::~HostServiceQueue() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
    }
    workReady_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void HostServiceQueue::async(std::function<void()> work) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        queue_.push_back(std::move(work));
    }
    workReady_.notify_one();
}

void HostServiceQueue::drain() {
    // Work that drains from a service thread is still running: wait for all the rest.
    const bool fromService = onServiceThread();
    std::unique_lock<std::mutex> guard(lock_);
    if (fromService) ++drainingWork_;
    idle_.notify_all();
    // Outside the service threads nothing may be left running; on one, only the draining work.
    idle_.wait(guard, [this, fromService] { return queue_.empty() && running_ == (fromService ? drainingWork_ : 0); });
    if (fromService) --drainingWork_;
}

bool HostServiceQueue::onServiceThread() const {
    const std::thread::id self = std::this_thread::get_id();
    return std::any_of(threads_.begin(), threads_.end(),
                       [self](const std::thread& thread) { return thread.get_id() == self; });
}

void HostServiceQueue::run() {
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
        workReady_.wait(guard, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, and everything has run
        std::function<void()> work = std::move(queue_.front());
        queue_.pop_front();
        ++running_;
        guard.unlock();
        work();
        work = nullptr;  // release what the work held before reporting idle
        guard.lock();
        --running_;
        if (queue_.empty() && running_ <= drainingWork_) idle_.notify_all();
    }
}
