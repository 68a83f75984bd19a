/*
 * Applies and undoes a byte substitution whose table travels in the file behind the payload. One
 * reader loads the whole file and translates it in place, the other fetches just the table and the
 * start of the payload, and the writer stores the inverse of a random permutation so that reading
 * takes one lookup per byte. All of them find the table by the fixed trailer size. Neither reader
 * checks that the table is a permutation; that test is left to the caller.
 */
#include "resources/scrambled_container.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <numeric>
#include <random>
#include <vector>

#include "resources/file_functions.h"

int UnscrambleDataFromFile(const char* path, unsigned char** out, unsigned* length, char* err) {
    using hv::files::ReadStatus;
    hv::files::WholeFile file;
    switch (hv::files::read_whole_file(path, 0, file)) {
        case ReadStatus::open_failed:
            std::snprintf(err, kFileMessageSize, "Could not open file %s\n[%i]", path, file.error_number);
            return -3;
        case ReadStatus::too_large: std::snprintf(err, kFileMessageSize, "File is too large: %s\n", path); return -10;
        case ReadStatus::no_memory: std::snprintf(err, kFileMessageSize, "Failed to allocate memory!"); return -10;
        case ReadStatus::short_read:
            std::snprintf(err, kFileMessageSize, "Truncated read from file %s", path);
            return -1;
        case ReadStatus::ok: break;
    }
    unsigned char* bytes = file.bytes;
    // A file of 3,146,157 bytes has a payload of 3,145,728; one of 429 bytes or fewer counts as
    // empty instead of wrapping below zero.
    const unsigned long long payload = file.size > kScrambledTrailerSize ? file.size - kScrambledTrailerSize : 0;
    // The table starts right after the payload; every index P + byte stays below P + 256.
    const unsigned char* table = bytes + payload;
    // Translating in place works because the loop stops short of the table, which stays unchanged.
    for (unsigned long long i = 0; i < payload; ++i) bytes[i] = table[bytes[i]];
    *out = bytes;
    *length = static_cast<unsigned>(payload);
    return 0;
}

int UnscramblePayloadStart(const char* path, unsigned char* out, std::size_t wanted, unsigned long long* payload,
                           unsigned char* table, char* err) {
    const int fd = hv::files::open_regular_file(path);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        std::snprintf(err, kFileMessageSize, "Could not open file %s\n[%i]", path, errno);
        // Closed after the message is built, since close may change errno.
        if (fd >= 0) ::close(fd);
        return -3;
    }
    const unsigned long long size = st.st_size > 0 ? static_cast<unsigned long long>(st.st_size) : 0;
    const unsigned long long length = size > kScrambledTrailerSize ? size - kScrambledTrailerSize : 0;
    const std::size_t taken = static_cast<std::size_t>(std::min<unsigned long long>(wanted, length));
    std::fill(table, table + 256, 0);
    bool whole = true;
    if (length > 0) {
        // The table is read first from behind the payload, then the descriptor goes back to the
        // start for the wanted bytes. An empty payload skips this and succeeds with a zeroed
        // table.
        whole = ::lseek(fd, static_cast<off_t>(length), SEEK_SET) >= 0 &&
                hv::files::read_fully(fd, table, 256) == 256 && ::lseek(fd, 0, SEEK_SET) == 0 &&
                hv::files::read_fully(fd, out, taken) == taken;
    }
    ::close(fd);
    if (!whole) {
        std::snprintf(err, kFileMessageSize, "Truncated read from file %s", path);
        return -1;
    }
    for (std::size_t i = 0; i < taken; ++i) out[i] = table[out[i]];
    *payload = length;
    return 0;
}

int ScrambleDataToFile(const char* path, const unsigned char* data, std::size_t length, char* err) {
    std::mt19937 generator{std::random_device{}()};
    unsigned char scramble[256];
    std::iota(scramble, scramble + 256, 0);
    std::shuffle(scramble, scramble + 256, generator);

    std::vector<unsigned char> container(length + kScrambledTrailerSize);
    for (std::size_t i = 0; i < length; ++i) container[i] = scramble[data[i]];
    unsigned char* table = container.data() + length;
    // Stores the inverse mapping: if scramble[65] is 200, byte 65 is written as 200 and table[200]
    // is 65.
    for (int plain = 0; plain < 256; ++plain) table[scramble[plain]] = static_cast<unsigned char>(plain);
    std::uniform_int_distribution<int> filler(0, 255);
    for (unsigned i = 256; i < kScrambledTrailerSize; ++i) table[i] = static_cast<unsigned char>(filler(generator));
    return WriteDataToFile(path, container.data(), container.size(), err);
}

// With 256 entries and 256 possible values, the absence of a repeat proves that every value
// occurs.
bool ScrambleTableIsPermutation(const unsigned char* table) {
    bool seen[256] = {};
    for (int k = 0; k < 256; ++k) {
        if (seen[table[k]]) return false;
        seen[table[k]] = true;
    }
    return true;
}
