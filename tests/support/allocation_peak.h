#pragma once
// How much memory a piece of code holds at most: a test binary that links allocation_peak.cpp
// replaces the global operator new and delete with forms that count the bytes held, and an
// AllocationPeak reports the highest count reached since it was made, above the count at that time.

#include <cstddef>

namespace hvtest {

class AllocationPeak {
public:
    AllocationPeak();
    AllocationPeak(const AllocationPeak&) = delete;
    AllocationPeak& operator=(const AllocationPeak&) = delete;

    // The most bytes held at once since construction, less those held at construction.
    std::size_t bytes() const;

private:
    std::size_t base_;
};

}  // namespace hvtest
