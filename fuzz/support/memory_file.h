#pragma once
// The fuzz input as a file path, for readers that take a path: an in-memory file reached through
// /proc/self/fd, rewritten for every input.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace hvfuzz {

inline std::string as_file(const std::uint8_t* data, std::size_t size) {
    static const int fd = memfd_create("huevista-fuzz", 0);
    if (ftruncate(fd, 0) != 0) return {};
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        if (put <= 0) return {};
        done += static_cast<std::size_t>(put);
    }
    return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace hvfuzz
