/*
 * Runs the file helpers on real files in temporary folders: existence checks, whole-file reads,
 * atomic writes and the scrambled container. The helpers report failure by a code and a message
 * written into the caller's buffer of kFileMessageSize bytes, and a successful read hands over an
 * array that the caller must delete[]. The container's reader is first tested on files built by
 * hand with a known table; the writer is then tested by reading its output back through that
 * reader.
 */
#include "resources/file_functions.h"
#include "resources/scrambled_container.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <numeric>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

using hvtest::TempDir;

TEST(FileExists, RegularFilesOnlyFollowingLinks) {
    TempDir dir;
    hvtest::write_file(dir.file("plain"), "x");
    std::filesystem::create_directory(dir.file("folder"));
    std::filesystem::create_symlink(dir.file("plain"), dir.file("link"));
    // A symbolic link may be made to a target that does not exist. The check follows it and finds
    // nothing, so the link itself does not count as a file.
    std::filesystem::create_symlink(dir.file("gone"), dir.file("dangling"));
    struct Case {
        std::string name;
        bool exists;
    } cases[] = {
        {"plain", true}, {"link", true},           {"folder", false},
        {"gone", false}, {"missing/plain", false}, {"dangling", false},
    };
    for (const auto& c : cases) EXPECT_EQ(FileExists(dir.file(c.name).c_str()), c.exists) << c.name;
    EXPECT_TRUE(DirExists(dir.file("folder").c_str()));
    EXPECT_FALSE(DirExists(dir.file("plain").c_str()));
}

TEST(ReadBytesFromFile, WholeFileWithTerminator) {
    TempDir dir;
    hvtest::write_file(dir.file("empty"), "");
    // The length is given explicitly because the literal would otherwise end at its embedded zero
    // byte.
    hvtest::write_file(dir.file("text"), std::string("ab\0cd", 5));
    char err[kFileMessageSize] = {};
    unsigned char* bytes = nullptr;
    // Starts at a wrong value, so the zero expected for the empty file must really have been
    // written.
    unsigned length = 99;
    ASSERT_EQ(ReadBytesFromFile(dir.file("empty").c_str(), &bytes, &length, err), 0);
    EXPECT_EQ(length, 0u);
    // Even an empty file gives an allocated buffer, holding only the terminator, so it has to be
    // deleted like any other.
    EXPECT_EQ(bytes[0], 0);
    delete[] bytes;

    ASSERT_EQ(ReadBytesFromFile(dir.file("text").c_str(), &bytes, &length, err), 0);
    ASSERT_EQ(length, 5u);
    // Six bytes are compared for a length of five: the terminator lies just past the counted bytes
    // and is not part of the length.
    EXPECT_EQ(std::memcmp(bytes, "ab\0cd\0", 6), 0);
    delete[] bytes;
}

TEST(ReadBytesFromFile, UnopenablePathsGiveCodeThreeAndLeaveOutputs) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("folder"));
    const struct {
        std::string path;
        int error_number;
    } cases[] = {{dir.file("missing"), ENOENT}, {dir.file("folder"), EISDIR}, {dir.file("no/such/file"), ENOENT}};
    for (const auto& c : cases) {
        char err[kFileMessageSize] = {};
        // The null pointer and the 7 are marks: a failed open must leave both as they were, so a
        // caller has nothing to free.
        unsigned char* bytes = nullptr;
        unsigned length = 7;
        EXPECT_EQ(ReadBytesFromFile(c.path.c_str(), &bytes, &length, err), 3);
        EXPECT_EQ(std::string(err), "Could not open file " + c.path + "\n[" + std::to_string(c.error_number) + "]");
        EXPECT_EQ(bytes, nullptr);
        EXPECT_EQ(length, 7u);
    }
}

TEST(ReadBytesFromFile, PipeOrDeviceIsRefusedWithoutWaiting) {
    // Nobody ever writes the pipe: an open that waited for a writer would never return.
    TempDir dir;
    const std::string pipe = dir.file("hvCameraList_v001.xml");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& path : {pipe, std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        // std::launch::async forces a thread of its own, so the test can give up after a time
        // limit. A deferred call would run only when its result is asked for, and would then block
        // the test itself.
        auto read = std::async(std::launch::async, [&] {
            char err[kFileMessageSize] = {};
            unsigned char* bytes = nullptr;
            unsigned length = 0;
            const int code = ReadBytesFromFile(path.c_str(), &bytes, &length, err);
            unsigned char* scrambled = nullptr;
            const int unscrambleCode = UnscrambleDataFromFile(path.c_str(), &scrambled, &length, err);
            // Packs both codes into one number: 3 from the plain read and -3 from the unscrambling
            // one give 3 * 100 - 3 = 297.
            return std::make_pair(code * 100 + unscrambleCode, std::string(err));
        });
        // Two readers run one after the other in the thread, so the pipe is opened for writing
        // twice. O_NONBLOCK makes those opens return at once if no reader is there.
        if (read.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // Free the reader stuck in open: a writer comes and goes.
            ::close(::open(pipe.c_str(), O_WRONLY | O_NONBLOCK));
            ::close(::open(pipe.c_str(), O_WRONLY | O_NONBLOCK));
            // The thread uses the loop's path by reference and has to finish before FAIL leaves
            // the test. The future's destructor would wait for it in any case.
            read.wait();
            FAIL() << "the read waited on the pipe";
        }
        const auto [codes, message] = read.get();
        EXPECT_EQ(codes, 3 * 100 - 3);
        EXPECT_EQ(message, "Could not open file " + path + "\n[" + std::to_string(EINVAL) + "]");
    }
}

TEST(ReadBytesFromFile, LongPathMessageStaysInItsBuffer) {
    const std::string path = "/nonexistent/" + std::string(3000, 'a');
    // The 16 bytes beyond the size the function may use are a guard area filled with 'Z'. The
    // message must be cut to kFileMessageSize - 1 characters plus the terminator, and the guard
    // must stay unchanged.
    char err[kFileMessageSize + 16];
    std::memset(err, 'Z', sizeof err);
    unsigned char* bytes = nullptr;
    unsigned length = 0;
    EXPECT_EQ(ReadBytesFromFile(path.c_str(), &bytes, &length, err), 3);
    EXPECT_EQ(std::strlen(err), kFileMessageSize - 1);
    for (std::size_t i = kFileMessageSize; i < sizeof err; ++i) EXPECT_EQ(err[i], 'Z');
}

// A container written by hand: payload bytes, then the given table, then 173 filler bytes.
std::vector<unsigned char> container(const std::vector<unsigned char>& scrambled, const unsigned char (&table)[256]) {
    // The trailer comes to 256 + 173 = 429 bytes, the size at which the short-file test below
    // expects no payload.
    std::vector<unsigned char> file(scrambled);
    file.insert(file.end(), table, table + 256);
    file.insert(file.end(), 173, 0xEE);
    return file;
}

struct Unscrambled {
    int code;
    std::vector<unsigned char> payload;
    std::string message;
};

// Copies the payload into a vector and frees the array, so the tests need not. On failure the
// payload stays empty, and code and message tell what happened.
Unscrambled unscramble(const std::string& path) {
    char err[kFileMessageSize] = {};
    unsigned char* bytes = nullptr;
    unsigned length = 0;
    Unscrambled result;
    result.code = UnscrambleDataFromFile(path.c_str(), &bytes, &length, err);
    if (result.code == 0) {
        result.payload.assign(bytes, bytes + length);
        delete[] bytes;
    }
    result.message = err;
    return result;
}

// Each stored byte is an index into the table that the file itself carries. With the reversed
// table, 0x10 gives 255 - 16 = 239, which is 0xEF, and 0x00 gives 0xFF.
TEST(UnscrambleDataFromFile, TablesFromTheFile) {
    TempDir dir;
    unsigned char identity[256];
    unsigned char reversed[256];
    for (int k = 0; k < 256; ++k) {
        identity[k] = static_cast<unsigned char>(k);
        reversed[k] = static_cast<unsigned char>(255 - k);
    }
    hvtest::write_file(dir.file("identity"), container({1, 2, 3, 0xFF, 0}, identity));
    hvtest::write_file(dir.file("reversed"), container({0x00, 0x10, 0xFF}, reversed));
    EXPECT_EQ(unscramble(dir.file("identity")).payload, (std::vector<unsigned char>{1, 2, 3, 0xFF, 0}));
    EXPECT_EQ(unscramble(dir.file("reversed")).payload, (std::vector<unsigned char>{0xFF, 0xEF, 0x00}));
}

TEST(UnscrambleDataFromFile, TrailerOnlyOrShorterGivesEmptyPayload) {
    TempDir dir;
    // 428 is one byte less than a trailer and 429 is exactly one. Neither leaves room for a
    // payload, and both count as success with a length of zero rather than as an error.
    for (std::size_t size : {0u, 1u, 428u, 429u}) {
        hvtest::write_file(dir.file("short"), std::string(size, '\x07'));
        const Unscrambled result = unscramble(dir.file("short"));
        EXPECT_EQ(result.code, 0) << size;
        EXPECT_TRUE(result.payload.empty()) << size;
    }
}

TEST(UnscrambleDataFromFile, MissingFileIsMinusThree) {
    TempDir dir;
    const Unscrambled result = unscramble(dir.file("missing.tin"));
    // Same cause and message as in the plain read, but the code is negative: -3 where
    // ReadBytesFromFile gives 3.
    EXPECT_EQ(result.code, -3);
    EXPECT_EQ(result.message, "Could not open file " + dir.file("missing.tin") + "\n[2]");
}

TEST(ScrambleDataToFile, RoundTripsAndScrambles) {
    TempDir dir;
    std::vector<unsigned char> plain(100000);
    std::iota(plain.begin(), plain.end(), 0);  // wraps through all byte values
    char err[kFileMessageSize] = {};
    ASSERT_EQ(ScrambleDataToFile(dir.file("a.tin").c_str(), plain.data(), plain.size(), err), 0) << err;
    const std::string stored = hvtest::read_file(dir.file("a.tin"));
    ASSERT_EQ(stored.size(), plain.size() + kScrambledTrailerSize);
    // The first 256 bytes hold every byte value once, so they compare equal only if scrambling
    // changes no value at all.
    EXPECT_NE(std::memcmp(stored.data(), plain.data(), 256), 0);
    EXPECT_EQ(unscramble(dir.file("a.tin")).payload, plain);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"a.tin"});  // no temporary file left
}

TEST(WriteDataToFile, ReplacesAtomicallyAndReportsMissingFolder) {
    TempDir dir;
    char err[kFileMessageSize] = {};
    // The old contents are longer than the new ones, so a write over them in place without
    // truncation would leave a visible tail.
    hvtest::write_file(dir.file("out"), "old contents");
    const unsigned char data[] = {'n', 'e', 'w'};
    ASSERT_EQ(WriteDataToFile(dir.file("out").c_str(), data, 3, err), 0);
    EXPECT_EQ(hvtest::read_file(dir.file("out")), "new");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"out"});

    // The missing parent folder is not created; the write fails with the same code and message
    // form as a failed read.
    const std::string nowhere = dir.file("missing/out");
    EXPECT_EQ(WriteDataToFile(nowhere.c_str(), data, 3, err), 3);
    EXPECT_EQ(std::string(err), "Could not open file " + nowhere + "\n[2]");
}

}  // namespace
