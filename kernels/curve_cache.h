#pragma once
// Prepared curves kept for the dispatches that follow. The render dispatches the same camera
// curve for every tile of a frame, and preparing a long curve's tables costs about as much as
// running it over a tile, so a curve is prepared once and shared (read-only) by every dispatch
// that brings the same points. The key is the points' exact bytes, so a changed curve never
// meets an old table. A few curves are kept, the most recently used first.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "maths/vector2.h"

namespace hvk {

template <class Evaluator>
class curve_cache {
public:
    explicit curve_cache(std::size_t capacity) : capacity_(capacity) {}

    // The prepared curve of `points`, made by make(points) when no kept one has the same points.
    template <class Make>
    std::shared_ptr<const Evaluator> get(const std::vector<math::vector2<float>>& points, Make&& make) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            for (std::size_t i = 0; i < entries_.size(); ++i) {
                if (!same_bytes(entries_[i].points, points)) continue;
                std::shared_ptr<const Evaluator> found = entries_[i].evaluator;
                if (i != 0)
                    std::rotate(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(i),
                                entries_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
                return found;
            }
        }
        // Made outside the lock: other dispatches need not wait for it.
        auto made = std::make_shared<const Evaluator>(make(points));
        const std::lock_guard<std::mutex> lock(mutex_);
        entries_.insert(entries_.begin(), {points, made});
        if (entries_.size() > capacity_) entries_.pop_back();
        return made;
    }

private:
    struct entry {
        std::vector<math::vector2<float>> points;
        std::shared_ptr<const Evaluator> evaluator;
    };

    static bool same_bytes(const std::vector<math::vector2<float>>& a, const std::vector<math::vector2<float>>& b) {
        return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0);
    }

    std::mutex mutex_;
    std::vector<entry> entries_;
    std::size_t capacity_;
};

}  // namespace hvk
