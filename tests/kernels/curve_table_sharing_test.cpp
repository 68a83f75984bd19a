// The transfer-curve tables are built once per process whichever threads ask first, and read
// by many threads at once.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "kernels/curve_table.h"

namespace {

using hvk::CurveTable;
namespace data_range = colorscience::data_range;

TEST(CurveTableSharing, ThreadsAskingAtOnceGetTheOneTable) {
    constexpr int kThreads = 8;
    const int32_t keys[] = {2, 17, 24, 31};
    std::vector<std::vector<const CurveTable*>> seen(kThreads);
    std::vector<std::vector<float>> results(kThreads);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            // Each thread spins until all eight have arrived, so that their first requests for a
            // table overlap.
            ++ready;
            while (ready < kThreads) std::this_thread::yield();
            for (int32_t key : keys) {
                // Half the threads start with decoders, half with encoders.
                const CurveTable* a =
                    i % 2 ? CurveTable::decoder(key, data_range::full) : CurveTable::encoder(key, data_range::full);
                const CurveTable* b =
                    i % 2 ? CurveTable::encoder(key, data_range::full) : CurveTable::decoder(key, data_range::full);
                // Whichever was asked for first, the decoder is stored before the encoder, so the
                // lists of all threads can be compared directly.
                seen[i].push_back(i % 2 ? a : b);
                seen[i].push_back(i % 2 ? b : a);
                // Reads both tables while other threads may still be asking for theirs.
                for (float x = -0.1f; x < 1.5f; x += 0.01f) results[i].push_back((*a)(x) + (*b)(x));
            }
        });
    for (auto& t : threads) t.join();
    for (int i = 1; i < kThreads; ++i) {
        EXPECT_EQ(seen[i], seen[0]) << "thread " << i;
        // Compared with thread 0 or 1, whichever asked in the same order, so the two values were
        // also added in the same order.
        EXPECT_EQ(results[i], results[i % 2]) << "thread " << i;
    }
    // A later request still returns the pointer the threads saw; full and legal range have
    // separate tables.
    EXPECT_EQ(seen[0][0], CurveTable::decoder(2, data_range::full));
    EXPECT_NE(CurveTable::decoder(2, data_range::full), CurveTable::decoder(2, data_range::legal));
}

}  // namespace
