#pragma once
// Plain file functions: whole-file reads, path tests and atomic whole-file writes.
// Each returns 0 for success or a small code, and writes its message into a caller buffer of
// at least 1024 bytes (kFileMessageSize). None of them throws.

#include <cstddef>

inline constexpr std::size_t kFileMessageSize = 1024;

// Largest file the readers accept: lengths are carried in 32-bit values, and the system's files
// (camera list, bitmaps, view LUTs) are far smaller.
inline constexpr unsigned long long kMaxReadableFileSize = 0x7FFFFFFFull;

// True when the path can be examined (stat, following symbolic links) and is a regular file.
bool FileExists(const char* path);

// True for an existing directory.
bool DirExists(const char* path);

// Reads the whole file into a new[] buffer with one NUL byte after the data.
//  0  *out holds the data, *length the file size (without the NUL)
//  3  "Could not open file %s\n[%i]" (path, errno); only a regular file opens: a directory gives
//     EISDIR, a pipe or other special file EINVAL (see hv::files::open_regular_file)
//  10 "Failed to allocate memory!", or "File is too large: %s\n" above kMaxReadableFileSize
//  1  "Did not read complete file %s\n" when fewer bytes arrived than the size
// On failure *out and *length are untouched.
int ReadBytesFromFile(const char* path, unsigned char** out, unsigned* length, char* err);

// Writes the bytes to a temporary file beside `path`, then renames it into place, so a failure
// never leaves half a file under the final name.
//  0 written; 3 "Could not open file %s\n[%i]"; 2 "Failed to write zip file %s" (short write);
//  4 "Could not close file %s\n[%i]" (also a failed rename).
int WriteDataToFile(const char* path, const unsigned char* data, std::size_t length, char* err);

namespace hv::files {

// Opens a regular file for reading (close-on-exec) and returns its descriptor, or -1 with errno
// set: EISDIR for a directory, EINVAL for anything else that is not a regular file (a pipe, a
// device, a socket). The open itself never waits: a pipe planted under the name would otherwise
// block it until a writer came.
int open_regular_file(const char* path);

// Reads until `size` bytes arrived, the end of the file or an error; returns the count read.
unsigned long long read_fully(int fd, unsigned char* into, unsigned long long size);

// Reads exactly the file's current size (from fstat) from an open descriptor into a new[] buffer
// of size + extra bytes (the extra bytes are zero). Shared by the whole-file readers.
enum class ReadStatus { ok, open_failed, too_large, no_memory, short_read };
struct WholeFile {
    unsigned char* bytes = nullptr;  // new[], owned by the caller on ok
    unsigned long long size = 0;
    int error_number = 0;  // errno of the failed step
};
ReadStatus read_whole_file(const char* path, std::size_t extra, WholeFile& file);

// Creates a new, empty file beside `path` (same folder, the unique name
// "<name>.huevista-tmp-<pid>-<count>-<8 hex digits>" with the name cut to fit a folder entry,
// mode 0666 less the umask) and returns its descriptor, or -1 with errno set. Its name is stored
// in `temporary_path`; it is held for removal when a signal ends the process, and locked against
// other processes' sweeps (see temporary_files.h), until it is committed, claimed or discarded.
int create_temporary_beside(const char* path, char* temporary_path, std::size_t capacity);

// Renames the finished temporary file onto `path` (atomic on one file system), replacing any file
// of that name. Returns 0, or -1 with errno set after removing the temporary file.
int commit_temporary(const char* temporary_path, const char* path);

// Gives the finished temporary file the name `path` only if no file has it (link(2), which fails
// rather than replaces), then removes the temporary name in every case. Returns 0, or -1 with
// errno set: EEXIST when the name is taken.
int claim_with_temporary(const char* temporary_path, const char* path);

}  // namespace hv::files
