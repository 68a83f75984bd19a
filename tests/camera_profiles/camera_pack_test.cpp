/*
 * Builds camera pack files in memory, writes them to a temporary folder and checks what the pack
 * loader makes of them. A test fills a PackFile with a header and chunks, and the Packs fixture
 * hands the same file to both load and verify, so the two readers are compared while fields,
 * checksums or error texts are tested. Expected checksums are either fixed constants or come from
 * a pack filled through its setters. A file whose stored checksum differs from its contents is
 * refused, so a test about anything else must store the right one.
 */
#include "camera_profiles/camera_pack.h"
#include "camera_profiles/camera_pack_loader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tools/sample_data/pack_writer.h"

namespace {

using camerapack::chunk_type;
using hvtest::TempDir;

// Pack files put together byte by byte, independently of the pack writer.
struct PackFile {
    // The file image in file order: version word, stored checksum word, then the chunks. The
    // header is therefore always the first 8 bytes, which the tests rely on when they skip it or
    // read the checksum at offset 4.
    std::vector<unsigned char> bytes;

    // The stored checksum is written as given and never computed here, so a test can store a wrong
    // one on purpose.
    PackFile(std::uint32_t version, std::uint32_t stored_checksum) {
        u32(version);
        u32(stored_checksum);
    }
    // Copies the word in the byte order of the machine running the test. Like the other builders
    // it returns the file itself, so calls can be chained.
    PackFile& u32(std::uint32_t v) { return raw(&v, 4); }
    PackFile& raw(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        bytes.insert(bytes.end(), p, p + size);
        return *this;
    }
    // A chunk is its size word, its kind word and then the payload; the size counts the payload
    // alone. Here the announced size always equals the bytes appended, so tests that need a header
    // announcing more than follows write it with u32 and raw instead.
    PackFile& chunk(std::uint32_t type, const void* payload, std::uint32_t size) {
        u32(size);
        u32(type);
        return raw(payload, size);
    }
    // The enum overload forwards to the numeric one, which stays available for kinds that
    // chunk_type does not name.
    PackFile& chunk(chunk_type type, const void* payload, std::uint32_t size) {
        return chunk(static_cast<std::uint32_t>(type), payload, size);
    }
    PackFile& text(chunk_type type, const std::string& value) {
        return chunk(type, value.data(), static_cast<std::uint32_t>(value.size()));
    }
    // Keys take a single signed byte, so gamma -1 is stored as 0xFF.
    PackFile& key(chunk_type type, signed char value) { return chunk(type, &value, 1); }
    // Matrices, point tables and the clipping pair all go through here as plain 4-byte floats.
    // Point tables are flattened pairs: x, y, x, y.
    PackFile& floats(chunk_type type, const std::vector<float>& values) {
        return chunk(type, values.data(), static_cast<std::uint32_t>(values.size() * 4));
    }
    // The payload starts with n and size, 4 bytes each, and the floats follow from byte 8. A
    // consistent table has n x size^3 floats, for example 4 x 2^3 = 32, but nothing here enforces
    // that count.
    PackFile& lut(chunk_type type, std::uint32_t n, std::uint32_t size, const std::vector<float>& data) {
        std::vector<unsigned char> payload(8 + data.size() * 4);
        std::memcpy(payload.data(), &n, 4);
        std::memcpy(payload.data() + 4, &size, 4);
        std::memcpy(payload.data() + 8, data.data(), data.size() * 4);
        return chunk(type, payload.data(), static_cast<std::uint32_t>(payload.size()));
    }
    // Appends to this same object and returns it, so a file that was ended in one expression is
    // still ended when it is used again later.
    PackFile& end() { return chunk(chunk_type::end, nullptr, 0); }
};

// Each value is worked out from its index instead of by repeated adding, so rounding errors do not
// pile up over long tables.
std::vector<float> sequence(int count, float first, float step) {
    std::vector<float> values;
    for (int k = 0; k < count; ++k) values.push_back(first + step * static_cast<float>(k));
    return values;
}

// The fields shared by the known-answer packs below.
PackFile known_fields(std::uint32_t version, std::uint32_t stored, signed char gamma) {
    // Version and stored checksum only reach the header; the chunks depend on gamma alone.
    // Changing any field that the checksum covers invalidates the constants the tests pass in as
    // stored. No end chunk is added, so callers choose whether the file has one.
    PackFile file(version, stored);
    file.text(chunk_type::model, "FX 9")
        .text(chunk_type::manufacturer, "Sany")
        .text(chunk_type::profile, "S-Log3")
        .key(chunk_type::gamma, gamma)
        .key(chunk_type::gamut, 5)
        .key(chunk_type::data_range, 1)
        .floats(chunk_type::rgb_to_xyz_matrix, sequence(16, 0.125f, 0.125f))
        .floats(chunk_type::xyz_to_rgb_matrix, sequence(16, 0.0f, -0.25f))
        .key(chunk_type::target_gamma, 3)
        .key(chunk_type::target_gamut, 7)
        .floats(chunk_type::target_rgb_to_xyz_matrix, std::vector<float>(16, 0.25f))
        .floats(chunk_type::target_xyz_to_rgb_matrix, std::vector<float>(16, 2.0f))
        .lut(chunk_type::forward_lut, 4, 2, sequence(32, 0.0f, 0.5f))
        .lut(chunk_type::reverse_lut, 4, 1, {1, 2, 3, 4})
        .floats(chunk_type::cv_to_lin, {0, 0, 0.5f, 0.18f, 1, 1})
        .floats(chunk_type::lin_to_cv, {0, 0.1f, 1, 0.9f})
        .floats(chunk_type::clipping, {0.0625f, 0.9f})
        .key(chunk_type::codec_colorspace, 9)
        .key(chunk_type::codec_data_range, 0)
        .key(chunk_type::codec_transfer_function, 11);
    return file;
}

// Every pack the tests load is also verified: verify must accept what load accepts and refuse
// what load refuses, with the same words.
class Packs : public ::testing::Test {
protected:
    // Reads the file with load first and then verify. An exception from load is not caught here
    // and ends the test as a failure, while one from verify is only recorded and the pack is still
    // returned.
    camerapack::pack load(const PackFile& file) {
        hvtest::write_file(dir.file("p.pack"), file.bytes);
        camerapack::pack pack = loader.load(dir.file("p.pack"));
        EXPECT_NO_THROW(loader.verify(dir.file("p.pack")));
        return pack;
    }
    // Returns what load said about the file: the exception's text, or "loaded" when it raised
    // none. Verify has to give the same text, so a test that compares the result with a message
    // covers both readers.
    std::string failure(const PackFile& file) {
        hvtest::write_file(dir.file("p.pack"), file.bytes);
        const std::string loaded = outcome([&] { loader.load(dir.file("p.pack")); });
        EXPECT_EQ(outcome([&] { loader.verify(dir.file("p.pack")); }), loaded) << "verify and load disagree";
        return loaded;
    }
    // Turns a read into a comparable string. Only exceptions derived from std::exception are
    // translated; others pass through to the test framework.
    static std::string outcome(const std::function<void()>& read) {
        try {
            read();
        } catch (const std::exception& error) {
            return error.what();
        }
        // The case tables use this word as the expected result for files that must be accepted, so
        // it has to stay in step with them.
        return "loaded";
    }

    TempDir dir;
    // One loader serves every read within a test, so state left behind by a refused file would
    // show up in the next read.
    camerapack::loader loader;
};

// CRC-32 known answers, computed outside the system (zlib's crc32 over the covered bytes).
TEST_F(Packs, ChecksumKnownAnswers) {
    // The crc stands twice in each row: once inside the file as the stored checksum, and once as
    // the value that the loaded pack has to compute. The versions show which codec fields take
    // part: none at 0x80000, two at 0x80001, all three at 0x88001.
    struct Case {
        const char* what;
        PackFile file;
        std::uint32_t crc;
    } cases[] = {
        {"defaults, version 0: 292 zero bytes", PackFile(0, 0x1452EE0C), 0x1452EE0C},
        {"defaults, 0x80000: no codec fields", PackFile(0x80000, 0x1452EE0C), 0x1452EE0C},
        {"defaults, 0x80001: codec colour space 0 and range 2", PackFile(0x80001, 0x1F3D4759), 0x1F3D4759},
        {"defaults, 0x88001: and codec transfer function 0", PackFile(0x88001, 0x0574413A), 0x0574413A},
        {"gamma -1 at 0x88001: no curves, all codec fields", known_fields(0x88001, 0xE06B9995, -1), 0xE06B9995},
        {"gamma 0 at 0x80001: curves, codec colour space and range", known_fields(0x80001, 0x0836EF5C, 0), 0x0836EF5C},
        {"gamma 0 at 0x80000: curves, no codec fields", known_fields(0x80000, 0xD89D201F, 0), 0xD89D201F},
    };
    for (auto& c : cases) {
        // The default cases consist of the 8 header bytes alone and stay that way, so they also
        // show that a file without chunks loads. The others get their end chunk here.
        if (c.file.bytes.size() > 8) c.file.end();
        const camerapack::pack pack = load(c.file);
        EXPECT_EQ(pack.checksum(), c.crc) << c.what;
    }
}

TEST_F(Packs, FieldsOfALoadedPack) {
    // Gamma -1 leaves the curves out of the checksum, so the curve checks at the end of this test
    // are what shows that they were read correctly.
    const camerapack::pack pack = load(known_fields(0x88001, 0xE06B9995, -1).end());
    EXPECT_EQ(pack.version(), 0x88001u);
    EXPECT_EQ(pack.model(), "FX 9");
    EXPECT_EQ(pack.gamma(), -1);
    EXPECT_EQ(pack.gamut(), 5);
    EXPECT_EQ(pack.data_range(), 1);
    EXPECT_EQ(pack.target_gamma(), 3);
    EXPECT_EQ(pack.target_gamut(), 7);
    EXPECT_EQ(pack.codec_colorspace(), 9);
    EXPECT_EQ(pack.codec_data_range(), 0);
    EXPECT_EQ(pack.codec_transfer_function(), 11);
    EXPECT_EQ(pack.clipping(), (math::vector2<float>{0.0625f, 0.9f}));
    // The matrices were written as sequences, so one element shows whether the order was kept:
    // m[15] = 0.125 + 15 x 0.125 = 2.0, and in the next one m[1] = 0 + 1 x -0.25.
    EXPECT_EQ(pack.rgb_to_xyz_matrix().m[15], 2.0f);
    EXPECT_EQ(pack.xyz_to_rgb_matrix().m[1], -0.25f);
    EXPECT_EQ(pack.target_rgb_to_xyz_matrix().m[7], 0.25f);
    EXPECT_EQ(pack.target_xyz_to_rgb_matrix().m[0], 2.0f);
    // n and size come from the two words in front of the floats: 4 x 2^3 = 32 values here.
    EXPECT_EQ(pack.forward_lut().n, 4u);
    EXPECT_EQ(pack.forward_lut().size, 2u);
    EXPECT_EQ(pack.forward_lut().data, sequence(32, 0.0f, 0.5f));
    EXPECT_EQ(pack.reverse_lut().data, (std::vector<float>{1, 2, 3, 4}));
    // Curves take their input as it comes: range from the first to the last x, no mapping.
    EXPECT_FALSE(pack.cv_to_lin().normalized_input());
    EXPECT_EQ(pack.cv_to_lin().range(), (math::vector2<float>{0.0f, 1.0f}));
    // Between (0, 0) and (0.5, 0.18) the input 0.25 lies halfway, which gives 0.09. In the same
    // way 0.5 lies halfway between 0.1 and 0.9 in the other curve and gives 0.5.
    EXPECT_FLOAT_EQ(pack.cv_to_lin()(0.25f).y, 0.09f);
    EXPECT_FLOAT_EQ(pack.lin_to_cv()(0.5f).y, 0.5f);
}

TEST_F(Packs, DefaultsAndSmallChunks) {
    const camerapack::pack empty_texts =
        load(PackFile(0, 0x1452EE0C).text(chunk_type::model, "").text(chunk_type::manufacturer, "").end());
    EXPECT_EQ(empty_texts.model(), "");
    // From here on the file sets nothing, so these are the pack's own defaults. The codec range
    // starts at 2, not 0, and the default curve normalizes its input, unlike one loaded from a
    // chunk.
    EXPECT_EQ(empty_texts.codec_data_range(), 2);
    EXPECT_EQ(empty_texts.clipping(), (math::vector2<float>{0.0f, 1.0f}));
    EXPECT_EQ(empty_texts.forward_lut().n, 0u);
    EXPECT_TRUE(empty_texts.forward_lut().data.empty());
    EXPECT_TRUE(empty_texts.cv_to_lin().normalized_input());

    // One point: the curve is that point over the range (x, x). The checksum covers the point.
    camerapack::pack expected(0);
    math::linear_spline<float> one;
    one.set_points({{0.3f, 0.7f}});
    // The checksum to store comes from a pack given the same point through its setter. The file
    // then loads only if the loader builds an equal curve from the chunk.
    expected.set_cv_to_lin(one);
    const camerapack::pack single =
        load(PackFile(0, expected.checksum()).floats(chunk_type::cv_to_lin, {0.3f, 0.7f}).end());
    EXPECT_EQ(single.cv_to_lin().points().size(), 1u);
    EXPECT_EQ(single.cv_to_lin().range(), (math::vector2<float>{0.3f, 0.3f}));
    // An input far outside the range (0.3, 0.3) still yields the single point, x included, so the
    // result is not extrapolated and there is no division by the zero width.
    EXPECT_EQ(single.cv_to_lin()(5.0f), (math::vector2<float>{0.3f, 0.7f}));
}

TEST_F(Packs, ChunkOrderDuplicatesUnknownKindsAndTrailingBytes) {
    const std::uint32_t crc = 0xE06B9995;
    // The stored checksum is the one for the fields in their usual order. Loading this file shows
    // that the sum is taken over the finished pack and not over the chunks as they come.
    PackFile reordered(0x88001, crc);
    reordered.key(chunk_type::codec_transfer_function, 11)
        .lut(chunk_type::reverse_lut, 4, 1, {1, 2, 3, 4})
        .key(chunk_type::gamma, 0)  // replaced by the later gamma chunk
        .chunk(9, "skip me", 7)
        .chunk(0x10000004, "and me", 6)
        .chunk(0, nullptr, 0)
        .chunk(22, "xx", 2);
    // Starts at 8 to leave out the second file's header, then appends all its chunks. Transfer
    // function and reverse LUT are thereby repeated with equal values, while gamma 0 is
    // overwritten by -1.
    for (std::size_t i = 8; i < known_fields(0, 0, -1).bytes.size(); ++i)
        reordered.bytes.push_back(known_fields(0, 0, -1).bytes[i]);
    EXPECT_EQ(load(reordered.end()).checksum(), crc);
    // The end chunk added on the line before is still in the file, so this is the same image read
    // a second time.
    EXPECT_EQ(load(reordered).gamma(), -1);

    PackFile trailing = known_fields(0x88001, crc, -1);
    // What follows the end chunk is laid out like another chunk header, announcing 4,294,967,295
    // bytes, with seven loose bytes behind it. The pack loads as if none of it were there.
    trailing.end().u32(0xFFFFFFFF).u32(2).raw("garbage", 7);
    EXPECT_EQ(load(trailing).model(), "FX 9");

    // Without an end chunk the file ends the sequence.
    EXPECT_EQ(load(known_fields(0x88001, crc, -1)).checksum(), crc);
}

TEST_F(Packs, ChecksumCoverage) {
    camerapack::pack base = load(known_fields(0x88001, 0xE06B9995, -1).end());
    math::linear_spline<float> other;
    other.set_points({{0.0f, 0.0f}, {1.0f, 0.5f}});

    // Works on a copy, so base keeps the reference checksum for all the comparisons below.
    camerapack::pack changed = base;
    changed.set_cv_to_lin(other);  // gamma -1: curves not covered
    EXPECT_EQ(changed.checksum(), base.checksum());
    // The clipping pair is never part of the checksum, so a changed clipping cannot be noticed
    // through it. Tests that care about clipping must compare it directly.
    changed.set_clipping({0.1f, 0.2f});
    EXPECT_EQ(changed.checksum(), base.checksum());
    // The version word itself is not summed. It only selects which codec fields are, and these two
    // versions select the same ones.
    camerapack::pack later(0x88fff);
    camerapack::pack earlier(0x88001);
    EXPECT_EQ(later.checksum(), earlier.checksum());

    changed.set_gamma(0);  // now the curves count
    // Taken after the gamma change, because gamma itself is covered and would make the sums differ
    // on its own. Only the replaced curve can then explain the difference.
    const std::uint32_t with_curves = changed.checksum();
    changed.set_lin_to_cv(other);
    EXPECT_NE(changed.checksum(), with_curves);

    // Each check starts again from base, so an unequal checksum is due to the one field changed
    // after it.
    changed = base;
    changed.set_codec_transfer_function(12);
    EXPECT_NE(changed.checksum(), base.checksum());
    changed = base;
    // One trailing blank is enough to change the sum, so texts must be kept exactly as they are,
    // without trimming.
    changed.set_profile("S-Log3 ");
    EXPECT_NE(changed.checksum(), base.checksum());

    changed = base;
    changed = changed;  // self-assignment keeps the pack
    EXPECT_EQ(changed.checksum(), base.checksum());
    const camerapack::pack moved(std::move(changed));
    EXPECT_EQ(moved.checksum(), base.checksum());
    // The LUT data is compared as well as the checksum, so the move has to carry the table over
    // and not just a sum.
    EXPECT_EQ(moved.forward_lut().data, base.forward_lut().data);
}

TEST_F(Packs, FailuresKeepTheLoaderUsable) {
    // The contents are the version 0 defaults, whose checksum is 0x1452EE0C, while the file claims
    // 0.
    EXPECT_EQ(failure(PackFile(0, 0)), "Checksum does not match the original file.");
    // The reverse situation: the stored value is right for the defaults, but the gamut chunk
    // changes the contents.
    EXPECT_EQ(failure(PackFile(0, 0x1452EE0C).key(chunk_type::gamut, 2).end()),
              "Checksum does not match the original file.");
    hvtest::write_file(dir.file("empty.pack"), "");
    EXPECT_THROW(loader.load(dir.file("empty.pack")), std::runtime_error);
    // A plain try block, because both the exception's type and its text matter here. FAIL leaves
    // the test at once if the load succeeds.
    try {
        loader.load(dir.file("missing.pack"));
        FAIL() << "missing file loaded";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Failed to load file. Path not found.");
    }
    EXPECT_THROW(loader.load(dir.path().string()), std::invalid_argument);  // a folder
    // The same loader has refused several files by now and still has to read a good one.
    EXPECT_EQ(load(PackFile(0, 0x1452EE0C).end()).checksum(), 0x1452EE0Cu);
}

// Kinds the loader does not handle are skipped without being read, so one that announces more bytes
// than the file holds only ends the sequence.
TEST_F(Packs, UnknownKindsPastTheEndAreSkipped) {
    const std::uint32_t defaults = 0x1452EE0C;
    // Written as a bare header: 50 bytes of kind 99 are announced and three follow. Had the kind
    // been one that the loader handles, this would be an error, as the next test shows.
    EXPECT_EQ(load(PackFile(0, defaults).u32(50).u32(99).raw("abc", 3)).checksum(), defaults);
    EXPECT_EQ(load(PackFile(0, defaults).u32(0xFFFFFFFF).u32(0x10000004)).checksum(), defaults);
    // The gamut is covered by the checksum, so the stored value must come from a pack that has it
    // set. Were the chunk dropped along with the one skipped after it, the load would fail.
    camerapack::pack with_gamut(0);
    with_gamut.set_gamut(2);
    EXPECT_EQ(
        load(PackFile(0, with_gamut.checksum()).key(chunk_type::gamut, 2).u32(0xFFFFF000).u32(9).raw("xyz", 3)).gamut(),
        2)
        << "a chunk before the skipped one still counts";
}

TEST_F(Packs, HostileChunkSizesAreRejected) {
    const char* past_end = "Pack chunk runs past the end of the file.";
    // A source of zero bytes for several cases, each taking as many as it needs. 68 is one float
    // more than the 64 bytes of a 4 x 4 matrix, and 60 is one less.
    std::vector<unsigned char> matrix(68, 0);
    // Worked through: 4 x (2^30)^3 = 2^92, which is 0 when cut to 64 bits. A wrapped count would
    // seem to fit the 8-byte payload, so the size has to be rejected before the product can wrap.
    const std::uint32_t huge_lut[2] = {4, 0x40000000};        // n x size^3 overflows 64 bits
    const std::uint32_t big_lut[2] = {4, 64};                 // announces 4 MiB in a 16-byte payload
    // With size 1 the count is n itself, 4,294,967,295 floats, while the 16-byte payload has room
    // for (16 - 8) / 4 = 2.
    const std::uint32_t wide_lut[4] = {0xFFFFFFFF, 1, 0, 0};  // n alone is too large for the payload
    // All files store checksum 0 and yet the expected messages are about sizes, so the chunk
    // checks have to come before the checksum comparison. The messages name the kind in decimal:
    // 268435468 is 0x1000000C.
    struct Case {
        const char* what;
        PackFile file;
        std::string message;
    } cases[] = {
        {"text past the end", PackFile(0, 0).u32(1000).u32(3).raw("abc", 3), past_end},
        {"LUT size word of 4 GiB", PackFile(0, 0).u32(0xFFFFFFFF).u32(16).raw("abcdefgh", 8), past_end},
        {"gamma without payload", PackFile(0, 0).chunk(chunk_type::gamma, nullptr, 0), "Invalid size of pack chunk 4."},
        {"codec range without payload", PackFile(0, 0).chunk(chunk_type::codec_data_range, nullptr, 0),
         "Invalid size of pack chunk 20."},
        {"matrix of 68 bytes", PackFile(0, 0).chunk(chunk_type::rgb_to_xyz_matrix, matrix.data(), 68),
         "Invalid size of pack chunk 7."},
        {"target matrix of 60 bytes", PackFile(0, 0).chunk(chunk_type::target_xyz_to_rgb_matrix, matrix.data(), 60),
         "Invalid size of pack chunk 268435468."},
        {"clipping of 4 bytes", PackFile(0, 0).chunk(chunk_type::clipping, matrix.data(), 4),
         "Invalid size of pack chunk 13."},
        {"empty point table", PackFile(0, 0).chunk(chunk_type::cv_to_lin, nullptr, 0),
         "Invalid size of pack chunk 14."},
        {"point table of 12 bytes", PackFile(0, 0).chunk(chunk_type::lin_to_cv, matrix.data(), 12),
         "Invalid size of pack chunk 15."},
        {"LUT of 4 bytes", PackFile(0, 0).chunk(chunk_type::forward_lut, matrix.data(), 4),
         "Invalid size of pack chunk 16."},
        {"LUT size overflow", PackFile(0, 0).chunk(chunk_type::reverse_lut, huge_lut, 8),
         "Invalid size of pack chunk 17."},
        {"LUT data past its payload", PackFile(0, 0).chunk(chunk_type::forward_lut, big_lut, 8).raw(matrix.data(), 8),
         "Invalid size of pack chunk 16."},
        {"LUT n past its payload", PackFile(0, 0).chunk(chunk_type::forward_lut, wide_lut, 16),
         "Invalid size of pack chunk 16."},
    };
    for (const auto& c : cases) EXPECT_EQ(failure(c.file), c.message) << c.what;
}

// The checksum leaves the point tables out when the gamma key is set, yet the render decodes with
// them: a table holding a value that is not a finite number is refused whatever the checksum says.
// Every other table is a curve the spline evaluates, in whatever order its x come.
TEST_F(Packs, PointTablesTheSplineCannotEvaluateAreRefused) {
    // Neither value can be written as a literal in the table, and both survive the trip through
    // the file because floats are copied bit by bit.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        chunk_type kind;
        std::vector<float> table;  // x, y, x, y...
        // Either the exact error text or "loaded", the word that outcome returns when nothing is
        // raised.
        const char* outcome;
    } cases[] = {
        {"x not a number", chunk_type::cv_to_lin, {0, 0, nan, 0.5f, 1, 1}, "Invalid points in pack chunk 14."},
        {"y infinite", chunk_type::lin_to_cv, {0, 0, 0.5f, inf, 1, 1}, "Invalid points in pack chunk 15."},
        {"y negative infinity in a one-point table",
         chunk_type::cv_to_lin,
         {0.5f, -inf},
         "Invalid points in pack chunk 14."},
        {"a not-a-number after sound points",
         chunk_type::lin_to_cv,
         {0, 0, 0.25f, 0.3f, 0.5f, 0.6f, 1, nan},
         "Invalid points in pack chunk 15."},
        // The inverse of a curve clamped at its black, sampled at even code values: the first
        // codes all decode to the black's linear value.
        {"a clamped curve's inverse: x repeated at the start",
         chunk_type::lin_to_cv,
         {-0.0125f, 0, -0.0125f, 0.03125f, -0.0125f, 0.0625f, -0.0125f, 0.09375f, 0.0f, 0.125f, 0.18f, 0.41f, 1, 0.6f},
         "loaded"},
        {"two equal x", chunk_type::cv_to_lin, {0, 0, 0.5f, 0.2f, 0.5f, 0.3f, 1, 1}, "loaded"},
        {"x falling", chunk_type::lin_to_cv, {0, 0, 0.6f, 0.5f, 0.4f, 0.6f, 1, 1}, "loaded"},
        {"y falling", chunk_type::cv_to_lin, {0, 0, 0.5f, 1000, 1, 1}, "loaded"},
        {"y level over a stretch", chunk_type::cv_to_lin, {0, 0, 0.5f, 0.25f, 0.75f, 0.25f, 1, 1}, "loaded"},
        {"below zero and above one", chunk_type::lin_to_cv, {-0.1f, -2, 0, 0, 65504, 3}, "loaded"},
    };
    // Since the tables are not summed, this one checksum is right for every case, and a refusal
    // can only come from the check of the points themselves.
    camerapack::pack expected(0x88001);  // gamma set: the tables are outside the checksum
    expected.set_gamma(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(
            failure(PackFile(0x88001, expected.checksum()).key(chunk_type::gamma, 7).floats(c.kind, c.table).end()),
            c.outcome);
        // The handler refuses the same table given as a payload.
        camerapack::pack target(0);
        // The handlers take a pointer to non-const bytes while the case is const, so they get a
        // copy of the table.
        std::vector<float> payload = c.table;
        const auto size = static_cast<unsigned int>(payload.size() * 4);
        const auto call = [&] {
            // Each curve has its own handler, so the kind picks the function as well as being
            // passed to it. The result has to match the whole-file read, which shows that the
            // handler itself checks the points.
            c.kind == chunk_type::cv_to_lin
                ? loader.load_cv_to_lin(c.kind, reinterpret_cast<char*>(payload.data()), size, target)
                : loader.load_lin_to_cV(c.kind, reinterpret_cast<char*>(payload.data()), size, target);
        };
        EXPECT_EQ(outcome(call), c.outcome);
    }
}

// LUT chunks in the shapes a verification streams differently from a load: larger than one read
// of its buffer, with bytes after the floats, repeated, and holding no floats. The stored checksum
// comes from the same pack built in memory; a changed float is refused by both readers.
TEST_F(Packs, LutChunksVerifyAsTheyLoad) {
    // 4 x 33^3 = 143,748 floats, or 574,992 bytes.
    const std::vector<float> big = sequence(4 * 33 * 33 * 33, -1.0f, 0.001f);
    const std::vector<float> small = {1, 2, 3, 4};
    struct Case {
        const char* what;
        std::vector<std::pair<chunk_type, std::vector<unsigned char>>> chunks;
        camerapack::lut forward;
        camerapack::lut reverse;
    };
    // Builds a LUT payload with extra bytes behind the floats. They are 0xAB and not zero, so
    // including them by mistake would change the checksum.
    const auto payload = [](std::uint32_t n, std::uint32_t size, const std::vector<float>& data, std::size_t extra) {
        std::vector<unsigned char> bytes(8 + data.size() * 4 + extra, 0xAB);
        std::memcpy(bytes.data(), &n, 4);
        std::memcpy(bytes.data() + 4, &size, 4);
        // An empty vector may return a null pointer, which memcpy does not accept even for a
        // length of zero.
        if (!data.empty()) std::memcpy(bytes.data() + 8, data.data(), data.size() * 4);
        return bytes;
    };
    // The two LUTs listed last in each row are what the pack must hold after loading. With two
    // forward LUTs that is the second, small one, so the first must leave no trace in the checksum
    // either.
    const std::vector<Case> cases = {
        {"a LUT over several buffer reads",
         {{chunk_type::forward_lut, payload(4, 33, big, 0)}, {chunk_type::reverse_lut, payload(4, 1, small, 0)}},
         {4, 33, big},
         {4, 1, small}},
        {"bytes after the floats", {{chunk_type::reverse_lut, payload(4, 1, small, 13)}}, {}, {4, 1, small}},
        {"the later of two forward LUTs",
         {{chunk_type::forward_lut, payload(4, 33, big, 0)}, {chunk_type::forward_lut, payload(4, 1, small, 3)}},
         {4, 1, small},
         {}},
        {"no floats", {{chunk_type::forward_lut, payload(0, 7, {}, 0)}}, {0, 7, {}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Filled through the setters, without any chunks, so its checksum knows nothing of padding
        // or replaced tables. The file loads only if the reader ignores them too.
        camerapack::pack expected(0x88001);
        expected.set_model("FX 9");
        expected.set_forward_lut(c.forward);
        expected.set_reverse_lut(c.reverse);
        PackFile file(0x88001, expected.checksum());
        file.text(chunk_type::model, "FX 9");
        for (const auto& [type, bytes] : c.chunks)
            file.chunk(type, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        file.end();

        const camerapack::pack pack = load(file);
        EXPECT_EQ(pack.forward_lut().data, c.forward.data);
        EXPECT_EQ(pack.reverse_lut().size, c.reverse.size);
        EXPECT_EQ(pack.reverse_lut().data, c.reverse.data);

        // The last chunk's first float (or its size word when it has none), changed.
        PackFile changed = file;
        // Counted from the back: the end chunk takes 8 bytes, its size and kind words, and the
        // last LUT's payload lies right before it. This offset holds only while the end chunk
        // comes last.
        const std::size_t last_payload = changed.bytes.size() - 8 - c.chunks.back().second.size();
        // Offset 8 is the first float, which is covered, whereas a change in the padding would go
        // unnoticed. Without floats the size word at offset 4 changes from 7 to 71; 0 x 71^3 is
        // still 0 floats, so the payload fits and only the checksum can tell.
        changed.bytes[last_payload + (c.chunks.back().second.size() > 8 ? 8 : 4)] ^= 0x40;
        EXPECT_EQ(failure(changed), "Checksum does not match the original file.");
    }
}

TEST_F(Packs, WriterOutputLoadsWithTheSameFields) {
    const camerapack::pack original = load(known_fields(0x88001, 0xE06B9995, -1).end());
    // Manufacturer and profile are handed to the writer separately from the pack. They must equal
    // the original texts, or the written file would not match its checksum when loaded.
    const std::vector<unsigned char> bytes = camerapack::pack_file_bytes(original, "Sany", "S-Log3");
    std::uint32_t stored;
    std::memcpy(&stored, bytes.data() + 4, 4);
    EXPECT_EQ(stored, 0xE06B9995u);
    char err[1024];
    // Zero means success. The assertion stops the test here, since the load below needs the file.
    ASSERT_EQ(camerapack::write_pack_file(dir.file("w.pack"), original, "Sany", "S-Log3", err), 0);
    const camerapack::pack again = loader.load(dir.file("w.pack"));
    EXPECT_EQ(again.checksum(), 0xE06B9995u);
    // With gamma -1 neither the clipping nor the curves are covered by the checksum, so equal sums
    // say nothing about them and they are compared one by one.
    EXPECT_EQ(again.clipping(), original.clipping());
    EXPECT_EQ(again.cv_to_lin().points(), original.cv_to_lin().points());
    EXPECT_EQ(again.reverse_lut().data, original.reverse_lut().data);
}

}  // namespace
