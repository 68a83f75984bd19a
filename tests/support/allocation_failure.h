#pragma once
// Out of memory on demand: a test binary that links allocation_failure.cpp replaces the global
// operator new, and a FailLargeAllocation makes the next allocation of this thread of at least a
// given size throw std::bad_alloc, as a real shortage would.

#include <cstddef>

namespace hvtest {

class FailLargeAllocation {
public:
    // From now on, the first allocation of at least `bytes` on this thread throws (once).
    explicit FailLargeAllocation(std::size_t bytes);
    // Disarms what has not fired.
    ~FailLargeAllocation();
    FailLargeAllocation(const FailLargeAllocation&) = delete;
    FailLargeAllocation& operator=(const FailLargeAllocation&) = delete;

    // Whether an allocation was refused.
    bool fired() const;
};

}  // namespace hvtest
