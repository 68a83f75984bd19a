// huevista render on damaged image files, run as a user runs it: a file cut short, or one whose
// header claims more pixels than it holds, ends the command with status 1 and one line naming the
// file; never a crash, never a picture made of what the memory held, never gigabytes spent on it.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/command_line/sample_data_suite.h"
#include "tests/command_line/test_images.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

class DamagedImages : public hvtest::SampleDataSuite {
protected:
    hvtest::ProcessResult render(const std::string& in, const std::string& out) const {
        return hvtest::RunCapturing(HUEVISTA_PATH, {"render", "--in", in, "--out", out}, suiteSettings({}));
    }

    // The test chart in that format, data type and compression.
    std::string chartAs(const std::string& name, OIIO::TypeDesc type, const std::string& compression,
                        int bitsPerSample = 0) const {
        hvtest::TestImage image = hvtest::ReadTestImage(chart());
        image.type = type;
        image.compression = compression;
        image.bitsPerSample = bitsPerSample;
        const std::string path = work.file(name);
        EXPECT_TRUE(hvtest::WriteTestImage(path, image)) << path;
        return path;
    }

    // Expects the command to have failed on `in` with one line that names it, and left no output.
    static void ExpectRefused(const hvtest::ProcessResult& result, const std::string& in, const std::string& out) {
        EXPECT_EQ(result.status, 1) << result.err;
        std::istringstream lines(result.err);
        std::string line, named;
        while (std::getline(lines, line))
            if (line.find("cannot read image " + in + ": ") != std::string::npos) named = line;
        EXPECT_NE(named, "") << result.err;
        EXPECT_FALSE(fs::exists(out));
    }
};

TEST_F(DamagedImages, AFileCutShortIsRefusedWithOneLineNamingIt) {
    struct Source {
        const char* name;
        OIIO::TypeDesc type;
        const char* compression;
        int bitsPerSample;
    };
    // clang-format off
    const Source sources[] = {
        {"zip.tif", OIIO::TypeDesc::UINT16, "zip", 0},  // strips decoded on several threads
        {"lzw.tif", OIIO::TypeDesc::UINT16, "lzw", 0},
        {"none.tif", OIIO::TypeDesc::UINT16, "none", 0},
        {"chart.png", OIIO::TypeDesc::UINT16, "", 0},
        {"chart.exr", OIIO::TypeDesc::HALF, "zip", 0},
        {"10-bit.dpx", OIIO::TypeDesc::UINT16, "", 10},  // the reader is silent on missing rows
        {"16-bit.dpx", OIIO::TypeDesc::UINT16, "", 0},
    };
    // clang-format on
    for (const Source& source : sources) {
        const std::string whole =
            hvtest::read_file(chartAs(source.name, source.type, source.compression, source.bitsPerSample));
        for (const int percent : {10, 50, 99}) {
            SCOPED_TRACE(std::string(source.name) + " cut to " + std::to_string(percent) + "%");
            const std::string in = work.file(std::to_string(percent) + "-" + source.name);
            hvtest::write_file(in, whole.substr(0, whole.size() * percent / 100));
            const std::string out = work.file(std::to_string(percent) + "-out-" + source.name + ".tif");
            ExpectRefused(render(in, out), in, out);
        }
    }
}

// A DPX header patched to declare 10000 x 10000 pixels on a file of the chart's size.
TEST_F(DamagedImages, ADpxHeaderClaimingMorePixelsThanTheFileHoldsIsRefused) {
    std::string bytes = hvtest::read_file(chartAs("chart.dpx", OIIO::TypeDesc::UINT16, "", 10));
    ASSERT_GT(bytes.size(), 780u);
    const bool bigEndian = bytes.compare(0, 4, "SDPX") == 0;
    for (const std::size_t field : {772u, 776u}) {  // pixels a line, lines
        const std::uint32_t value = 10000;
        for (int i = 0; i < 4; ++i) bytes[field + i] = static_cast<char>(value >> (bigEndian ? 24 - 8 * i : 8 * i));
    }
    const std::string in = work.file("claims-more.dpx"), out = work.file("out.dpx");
    hvtest::write_file(in, bytes);
    const hvtest::ProcessResult result = render(in, out);
    ExpectRefused(result, in, out);
    EXPECT_NE(result.err.find("cut short"), std::string::npos) << result.err;
}

// Sets a TIFF tag's value in the first directory of a little-endian TIFF (a SHORT or LONG value).
void SetTiffTag(std::string& tiff, std::uint16_t tag, std::uint32_t value) {
    const auto u16 = [&](std::size_t at) {
        return std::uint16_t(std::uint8_t(tiff[at]) | std::uint8_t(tiff[at + 1]) << 8);
    };
    const auto u32 = [&](std::size_t at) { return std::uint32_t(u16(at)) | std::uint32_t(u16(at + 2)) << 16; };
    ASSERT_EQ(tiff.compare(0, 2, "II"), 0);
    const std::size_t directory = u32(4);
    for (std::size_t entry = directory + 2; entry < directory + 2 + 12u * u16(directory); entry += 12) {
        if (u16(entry) != tag) continue;
        const int bytes = u16(entry + 2) == 3 ? 2 : 4;
        ASSERT_TRUE(bytes == 4 || value <= 0xFFFF);
        for (int i = 0; i < bytes; ++i) tiff[entry + 8 + i] = static_cast<char>(value >> (8 * i));
        return;
    }
    FAIL() << "no tag " << tag;
}

// The peak resident memory of the largest command run so far, in KiB.
long LargestCommandPeak() {
    rusage children{};
    EXPECT_EQ(getrusage(RUSAGE_CHILDREN, &children), 0);
    return children.ru_maxrss;
}

// A tiny TIFF whose header declares a large image: its strips lie past its end. The reader's
// error stops the read before the frame is filled, so the command takes no more memory than the
// same command on the sound tiny file.
TEST_F(DamagedImages, ATinyTiffDeclaringALargeImageIsRefusedWithoutFillingAFrame) {
    for (const char* compression : {"none", "zip"}) {
        SCOPED_TRACE(compression);
        hvtest::TestImage small = hvtest::Ramp(4, 4, 3);
        small.type = OIIO::TypeDesc::UINT16;
        small.compression = compression;
        const std::string sound = work.file(std::string("sound-") + compression + ".tif");
        ASSERT_TRUE(hvtest::WriteTestImage(sound, small));
        ASSERT_EQ(render(sound, work.file("sound-out.tif")).status, 0);
        const long soundPeak = LargestCommandPeak();

        std::string tiff = hvtest::read_file(sound);
        SetTiffTag(tiff, 256, 8000);  // width
        SetTiffTag(tiff, 257, 8000);  // height
        const std::string in = work.file(std::string("declares-large-") + compression + ".tif");
        const std::string out = work.file("out.tif");
        hvtest::write_file(in, tiff);
        ExpectRefused(render(in, out), in, out);
        // A frame of 8000 x 8000 pixels takes half a gigabyte and more.
        EXPECT_LT(LargestCommandPeak(), soundPeak + 128 * 1024) << "peak resident KiB of the command";
    }
}

}  // namespace
