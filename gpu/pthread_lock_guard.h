#pragma once
// Holds one of the global record's mutexes for a scope, so that every way out of the scope,
// exceptions included, releases it.

#include <pthread.h>

class PthreadLockGuard {
public:
    explicit PthreadLockGuard(pthread_mutex_t& mutex) : mutex_(mutex) { pthread_mutex_lock(&mutex_); }
    ~PthreadLockGuard() { pthread_mutex_unlock(&mutex_); }
    PthreadLockGuard(const PthreadLockGuard&) = delete;
    PthreadLockGuard& operator=(const PthreadLockGuard&) = delete;

private:
    pthread_mutex_t& mutex_;
};
