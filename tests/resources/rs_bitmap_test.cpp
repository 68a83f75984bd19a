/*
 * Loads small bitmaps through RSBitmap and checks the pixels after conversion, the files it must
 * refuse, and the blank and copied objects. bitmap_file() builds a file in memory, the test writes
 * it to a temporary folder, and load() constructs the bitmap and copies the outcome into a Loaded.
 * The constructors report through ok and err, so the pixels are looked at only when ok is true.
 */
#include "resources/rs_bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "resources/file_functions.h"
#include "resources/scrambled_container.h"
#include "tests/support/temp_dir.h"

namespace {

using hvtest::TempDir;

// Builds the header as magic, format, width and height at offsets 0, 4, 8 and 12, in the machine's
// byte order, with zeros up to the full header size. The pixel count is not compared with the
// dimensions, which lets the tests make files that contradict themselves.
std::vector<unsigned char> bitmap_file(const char magic[4], std::int32_t format, std::uint32_t width,
                                       std::uint32_t height, const std::vector<unsigned char>& pixels) {
    std::vector<unsigned char> file(kRSBitmapHeaderSize + pixels.size(), 0);
    std::memcpy(file.data(), magic, 4);
    std::memcpy(file.data() + 4, &format, 4);
    std::memcpy(file.data() + 8, &width, 4);
    std::memcpy(file.data() + 12, &height, 4);
    std::copy(pixels.begin(), pixels.end(), file.begin() + kRSBitmapHeaderSize);
    return file;
}

// Works on its own copy of the file. A size beyond the end would pad with zeros instead of
// cutting.
std::vector<unsigned char> truncated(std::vector<unsigned char> file, std::size_t size) {
    file.resize(size);
    return file;
}

// Holds copies, so the result stays usable after the bitmap is gone. The format is the one the
// object ends up with after conversion, not the one stored in the file.
struct Loaded {
    bool ok;
    std::string message;
    std::vector<unsigned char> pixels;
    std::int32_t format;
};

Loaded load(const std::string& path, RSBitmapPixelOrder order, bool alphaFirst, bool scrambled = false) {
    char err[kFileMessageSize] = {};
    bool ok = false;
    RSBitmap bitmap(ok, err, path, scrambled, order, alphaFirst);
    Loaded result{ok, err, {}, bitmap.pixel_format};
    // The first factor is widened, so the whole product is computed in std::size_t and not in 32
    // bits.
    if (ok)
        result.pixels.assign(bitmap.pixels,
                             bitmap.pixels + std::size_t(bitmap.width) * bitmap.height * bitmap.bytes_per_pixel);
    return result;
}

TEST(RSBitmap, ConversionsOfStoredLayouts) {
    TempDir dir;
    const std::vector<unsigned char> four = {10, 20, 30, 40, 50, 60, 70, 80};
    const std::vector<unsigned char> three = {10, 20, 30, 50, 60, 70};
    // Every file is 2 by 1 pixels. Stored format 2 asked for as RGB swaps the outer colour bytes,
    // so 10 20 30 40 becomes 30 20 10 40 with format 3; with alphaFirst the alpha moves to the
    // front, giving 40 30 20 10 and format 6. Order 9 is no named value and ends up like BGR:
    // format 0 is swapped into format 1.
    struct Case {
        std::int32_t stored;
        RSBitmapPixelOrder order;
        bool alphaFirst;
        std::vector<unsigned char> expected;
        std::int32_t format;
    } cases[] = {
        {2, RSBitmapPixelOrderRGB, false, {30, 20, 10, 40, 70, 60, 50, 80}, 3},
        {2, RSBitmapPixelOrderRGB, true, {40, 30, 20, 10, 80, 70, 60, 50}, 6},
        {4, RSBitmapPixelOrderRGB, false, {30, 20, 10, 40, 70, 60, 50, 80}, 3},
        {2, RSBitmapPixelOrderBGR, false, {10, 20, 30, 40, 50, 60, 70, 80}, 2},
        {3, RSBitmapPixelOrderBGR, true, {40, 30, 20, 10, 80, 70, 60, 50}, 7},
        {5, RSBitmapPixelOrderRGB, false, {10, 20, 30, 40, 50, 60, 70, 80}, 3},
        {1, RSBitmapPixelOrderBGR, false, {10, 20, 30, 50, 60, 70}, 1},
        {1, RSBitmapPixelOrderRGB, false, {30, 20, 10, 70, 60, 50}, 0},
        {0, RSBitmapPixelOrderRGB, false, {10, 20, 30, 50, 60, 70}, 0},
        {0, static_cast<RSBitmapPixelOrder>(9), false, {30, 20, 10, 70, 60, 50}, 1},
        {0, RSBitmapPixelOrderRGB, true, {10, 20, 30, 50, 60, 70}, 0},  // alphaFirst ignored for 3 bytes
    };
    for (const auto& c : cases) {
        // Formats 0 and 1 take three bytes a pixel and 2 to 5 take four, so the matching pixel
        // data is chosen here.
        const bool wide = c.stored >= 2;
        hvtest::write_file(dir.file("b.bin"), bitmap_file("TAVO", c.stored, 2, 1, wide ? four : three));
        const Loaded got = load(dir.file("b.bin"), c.order, c.alphaFirst);
        ASSERT_TRUE(got.ok) << got.message;
        EXPECT_EQ(got.pixels, c.expected) << "stored " << c.stored << " order " << c.order;
        EXPECT_EQ(got.format, c.format) << "stored " << c.stored;
    }
}

TEST(RSBitmap, RejectedFiles) {
    TempDir dir;
    // Eight bytes are exactly 2 * 1 * 4, so in the magic and format cases only the header can be
    // the reason for refusal. The short case needs 3 * 1 * 4 = 12 bytes and gets 11. In the
    // overflow case a 32-bit product would wrap to 4, which eight bytes would satisfy, so the size
    // check must not wrap.
    const std::vector<unsigned char> pixels(8, 1);
    struct Case {
        const char* name;
        std::vector<unsigned char> file;
        std::string message;
    } cases[] = {
        {"lower-case magic", bitmap_file("tavo", 2, 2, 1, pixels), "Invalid header!\n"},
        {"tiny", {'T', 'A', 'V'}, "Invalid header!\n"},
        {"format 6", bitmap_file("TAVO", 6, 2, 1, pixels), "Invalid pixel format!\n"},
        {"format 7", bitmap_file("TAVO", 7, 2, 1, pixels), "Invalid pixel format!\n"},
        {"format -1", bitmap_file("TAVO", -1, 2, 1, pixels), "Invalid pixel format!\n"},
        {"one byte short", bitmap_file("TAVO", 2, 3, 1, std::vector<unsigned char>(11)), "Bitmap data is truncated!\n"},
        {"header cut short", truncated(bitmap_file("TAVO", 0, 1, 1, {}), 100), "Bitmap data is truncated!\n"},
        {"overflowing size", bitmap_file("TAVO", 3, 0xFFFFFFFFu, 0xFFFFFFFFu, pixels), "Bitmap data is truncated!\n"},
    };
    for (const auto& c : cases) {
        hvtest::write_file(dir.file("b.bin"), c.file);
        const Loaded got = load(dir.file("b.bin"), RSBitmapPixelOrderRGB, false);
        EXPECT_FALSE(got.ok) << c.name;
        EXPECT_EQ(got.message, c.message) << c.name;
    }
    // An unopenable file keeps the file reader's own message, so it can be told apart from a file
    // with a bad header.
    const Loaded missing = load(dir.file("cp1.bin"), RSBitmapPixelOrderRGB, false);
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.message, "Could not open file " + dir.file("cp1.bin") + "\n[2]");
}

TEST(RSBitmap, TrailingBytesIgnoredAndScrambledFilesRead) {
    TempDir dir;
    auto file = bitmap_file("TAVO", 0, 1, 2, {1, 2, 3, 4, 5, 6});
    // A 1 by 2 bitmap of format 0 needs six bytes, so these three lie beyond the pixels. They must
    // not reach the result or make the load fail.
    file.insert(file.end(), {9, 9, 9});
    char err[kFileMessageSize] = {};
    ASSERT_EQ(ScrambleDataToFile(dir.file("s.bin").c_str(), file.data(), file.size(), err), 0);
    const Loaded got = load(dir.file("s.bin"), RSBitmapPixelOrderRGB, false, true);
    ASSERT_TRUE(got.ok) << got.message;
    EXPECT_EQ(got.pixels, (std::vector<unsigned char>{1, 2, 3, 4, 5, 6}));
}

TEST(RSBitmap, EmptyBitmapAndCopies) {
    char err[kFileMessageSize] = {};
    bool ok = false;
    RSBitmap blank(ok, err, 3, 2, RSBitmapPixelFormatBGRA);
    ASSERT_TRUE(ok);
    EXPECT_EQ(blank.bytes_per_pixel, 4);
    EXPECT_EQ(blank.bits_per_pixel, 32);
    EXPECT_EQ(blank.bits_per_channel, 8);
    // The buffer is 3 * 2 * 4 = 24 bytes, so 23 is the last index. Finding the 99 in the copy
    // shows that the copy reaches the end, and the differing pointers show that it has a buffer of
    // its own.
    blank.pixels[23] = 99;
    const RSBitmap copy(blank);
    EXPECT_NE(copy.pixels, blank.pixels);
    EXPECT_EQ(copy.pixels[23], 99);
    EXPECT_EQ(copy.width, 3u);
    EXPECT_EQ(copy.pixel_format, RSBitmapPixelFormatBGRA);

    // ok is still true from the blank bitmap, so the constructor has to clear it itself. The
    // object exists even after the failure, and its methods must return false rather than work on
    // a format they do not know.
    RSBitmap bad(ok, err, 3, 2, static_cast<RSBitmapPixelFormat>(6));
    EXPECT_FALSE(ok);
    EXPECT_STREQ(err, "Invalid pixel format!\n");
    EXPECT_FALSE(bad.SetFormatValues());
    EXPECT_FALSE(bad.ConvertToRGB(nullptr, false));

    // The requested size is far beyond any memory, and the constructor must answer with ok and a
    // message instead of letting an exception out.
    RSBitmap huge(ok, err, 0xFFFFFFFFu, 0xFFFFFFFFu, RSBitmapPixelFormatRGBA);
    EXPECT_FALSE(ok);
    EXPECT_STREQ(err, "Failed to allocate memory!");
}

}  // namespace
