// Memory of buffers and textures: large blocks are kept when released and come back zeroed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/compute/aligned_storage.h"
#include "platform/system/huge_pages.h"

namespace {

using namespace compute_detail;

TEST(AlignedStorage, AReleasedBlockComesBackZeroed) {
    // Sizes no other test uses: one below two huge pages (64-byte aligned), one above, which comes
    // on huge pages and so aligned to one.
    const struct {
        std::size_t size, alignment;
    } cases[] = {{(std::size_t(1) << 20) + 3 * 64, 64}, {(std::size_t(8) << 20) + 3 * 64, kHugePageBytes}};
    for (const auto& [size, alignment] : cases) {
        SCOPED_TRACE(testing::Message() << size << " bytes");
        auto block = allocateZeroed(size);
        ASSERT_TRUE(block);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.get()) % alignment, 0u);
        EXPECT_TRUE(std::all_of(block.get(), block.get() + size, [](unsigned char b) { return b == 0; }));
        std::memset(block.get(), 0xFF, size);
        [[maybe_unused]] const unsigned char* where = block.get();  // unused where ASan keeps blocks apart
        block.reset();
        auto again = allocateZeroed(size);
        ASSERT_TRUE(again);
#if !defined(__SANITIZE_ADDRESS__)
        EXPECT_EQ(again.get(), where) << "the kept block is handed out again";
#endif
        EXPECT_TRUE(std::all_of(again.get(), again.get() + size, [](unsigned char b) { return b == 0; }));
    }
}

TEST(AlignedStorage, SmallAndWholeFrameBlocksAreNotKept) {
    const std::size_t before = keptBytes();
    allocateZeroed(kKeptBlockMin / 2).reset();
    allocateZeroed(kKeptBlockMax + 64).reset();
    EXPECT_EQ(keptBytes(), before);
    EXPECT_LE(keptBytes(), kKeptBytes);
}

}  // namespace
