/*
 * Reads whole files into memory and writes files so that the target name changes only once the new
 * content is complete. Reading opens the path, takes its size with fstat and fills a buffer, and
 * ReadBytesFromFile turns the outcome into a message and a number. Writing goes to a temporary in
 * the target's own folder, which commit_temporary then renames over the target;
 * claim_with_temporary instead refuses a name that already exists. Causes of failure travel in
 * errno, so it is saved before clean-up calls that could change it.
 */
#include "resources/file_functions.h"

#include "resources/temporary_files.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <random>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hv::files {

// Loops because read may deliver less than was asked for. A result below size means the file ended
// early or a read failed.
unsigned long long read_fully(int fd, unsigned char* into, unsigned long long size) {
    unsigned long long done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, into + done, static_cast<size_t>(size - done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<unsigned long long>(got);
    }
    return done;
}

int open_regular_file(const char* path) {
    // Without O_NONBLOCK, opening a FIFO that has no writer would wait here, before fstat could
    // reject it.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    int error = 0;
    if (::fstat(fd, &st) != 0)
        error = errno;
    else if (S_ISDIR(st.st_mode))
        error = EISDIR;
    else if (!S_ISREG(st.st_mode))
        error = EINVAL;
    else {
        // Reads of a regular file never wait anyway; the flag is cleared so the descriptor
        // behaves as an ordinary blocking one.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) error = errno;
    }
    if (error != 0) {
        ::close(fd);
        // Restored after close, which may set errno itself.
        errno = error;
        return -1;
    }
    return fd;
}

// On ok the caller owns file.bytes and must free it with delete[]. The extra zero bytes after the
// content are not counted in file.size.
ReadStatus read_whole_file(const char* path, std::size_t extra, WholeFile& file) {
    const int fd = open_regular_file(path);
    if (fd < 0) {
        file.error_number = errno;
        return ReadStatus::open_failed;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        file.error_number = errno;
        ::close(fd);
        return ReadStatus::open_failed;
    }
    const unsigned long long size = st.st_size > 0 ? static_cast<unsigned long long>(st.st_size) : 0;
    file.size = size;
    if (size > kMaxReadableFileSize) {
        ::close(fd);
        return ReadStatus::too_large;
    }
    unsigned char* bytes = new (std::nothrow) unsigned char[size + extra];
    if (bytes == nullptr) {
        ::close(fd);
        return ReadStatus::no_memory;
    }
    const unsigned long long got = read_fully(fd, bytes, size);
    file.error_number = errno;
    ::close(fd);
    // The file shrank after fstat, or a read failed. A file that grew is read only up to the size
    // taken earlier.
    if (got < size) {
        delete[] bytes;
        return ReadStatus::short_read;
    }
    std::memset(bytes + size, 0, extra);
    file.bytes = bytes;
    return ReadStatus::ok;
}

// The folder part keeps its slash: "out/a.bin" splits into "out/" and "a.bin", and a bare name has
// an empty folder.
int create_temporary_beside(const char* path, char* temporary_path, std::size_t capacity) {
    static std::atomic<unsigned> counter{0};
    thread_local std::mt19937 generator{std::random_device{}()};
    const std::string_view whole(path);
    const std::size_t slash = whole.rfind('/');
    const std::string_view folder = slash == std::string_view::npos ? std::string_view() : whole.substr(0, slash + 1);
    const std::string_view name = whole.substr(folder.size());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temporary(folder);
        temporary += temporary_beside_name(name, counter.fetch_add(1), static_cast<unsigned>(generator()));
        // Equality fails too, since the terminator needs a byte: a capacity of 4096 allows 4095
        // characters.
        if (temporary.size() >= capacity) {
            errno = ENAMETOOLONG;
            return -1;
        }
        std::memcpy(temporary_path, temporary.c_str(), temporary.size() + 1);
        const int fd = create_held_temporary(temporary_path);
        // Only a name already taken is worth another attempt; any other error is returned at once.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

int commit_temporary(const char* temporary_path, const char* path) {
    if (std::rename(temporary_path, path) == 0) {
        release_temporary(temporary_path);
        return 0;
    }
    const int saved = errno;
    discard_temporary(temporary_path);
    errno = saved;
    return -1;
}

// link fails when the path exists, so an existing file is not replaced. After a successful link
// the temporary is a second name for the same file, so it is discarded either way.
int claim_with_temporary(const char* temporary_path, const char* path) {
    int result = ::link(temporary_path, path);
    if (result != 0 && (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS)) {
        // A file system without hard links: a rename that refuses an existing name instead.
        result = ::renameat2(AT_FDCWD, temporary_path, AT_FDCWD, path, RENAME_NOREPLACE);
    }
    const int saved = errno;
    discard_temporary(temporary_path);
    errno = saved;
    return result == 0 ? 0 : -1;
}

}  // namespace hv::files

bool FileExists(const char* path) {
    // stat follows symbolic links, so a link to a regular file counts.
    struct stat st {};
    return ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

bool DirExists(const char* path) {
    struct stat st {};
    return ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

int ReadBytesFromFile(const char* path, unsigned char** out, unsigned* length, char* err) {
    using hv::files::ReadStatus;
    // The one extra byte puts a zero after the content: a file of 5 bytes gets a buffer of 6 and a
    // length of 5. The outputs are set only on success.
    hv::files::WholeFile file;
    switch (hv::files::read_whole_file(path, 1, file)) {
        case ReadStatus::open_failed:
            std::snprintf(err, kFileMessageSize, "Could not open file %s\n[%i]", path, file.error_number);
            return 3;
        case ReadStatus::too_large: std::snprintf(err, kFileMessageSize, "File is too large: %s\n", path); return 10;
        case ReadStatus::no_memory: std::snprintf(err, kFileMessageSize, "Failed to allocate memory!"); return 10;
        case ReadStatus::short_read:
            std::snprintf(err, kFileMessageSize, "Did not read complete file %s\n", path);
            return 1;
        case ReadStatus::ok: break;
    }
    *out = file.bytes;
    *length = static_cast<unsigned>(file.size);
    return 0;
}

int WriteDataToFile(const char* path, const unsigned char* data, std::size_t length, char* err) {
    char temporary[4096];
    const int fd = hv::files::create_temporary_beside(path, temporary, sizeof temporary);
    if (fd < 0) {
        std::snprintf(err, kFileMessageSize, "Could not open file %s\n[%i]", path, errno);
        return 3;
    }
    std::size_t done = 0;
    while (done < length) {
        const ssize_t put = ::write(fd, data + done, length - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) break;
        done += static_cast<std::size_t>(put);
    }
    if (done < length) {
        ::close(fd);
        hv::files::discard_temporary(temporary);
        std::snprintf(err, kFileMessageSize, "Failed to write zip file %s", path);
        return 2;
    }
    // close comes first because it can still report a failed write; the temporary is then not
    // renamed and the target keeps its old content.
    if (::close(fd) != 0 || hv::files::commit_temporary(temporary, path) != 0) {
        const int saved = errno;
        hv::files::discard_temporary(temporary);
        std::snprintf(err, kFileMessageSize, "Could not close file %s\n[%i]", path, saved);
        return 4;
    }
    return 0;
}
