#include "platform/system/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {

std::atomic<unsigned> filledStreams{0};  // bit n: descriptor n was closed and is now /dev/null

}  // namespace

bool OpenClosedStandardStreams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        // The lowest free number is taken, which is this one: the lower ones are open by now.
        const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened < 0) return false;
        if (opened != fd) {
            // Cannot happen while the lower descriptors are open, but never leave the number empty.
            const bool moved = ::dup2(opened, fd) == fd;
            ::close(opened);
            if (!moved) return false;
        }
        filledStreams |= 1u << fd;
    }
    return true;
}

bool StandardStreamWasClosed(int fd) {
    return fd >= STDIN_FILENO && fd <= STDERR_FILENO && (filledStreams.load() & (1u << fd)) != 0;
}
