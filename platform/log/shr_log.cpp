#include "platform/log/shr_log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct LogState {
    std::mutex mutex;  // keeps one message's bytes together in both outputs
    std::string path;
    int fd = -1;
};

LogState& state() {
    static LogState s;
    return s;
}

void closeLogFile(LogState& s) {
    if (s.fd >= 0) ::close(s.fd);
    s.fd = -1;
}

// Opens the log file for appending, created when missing. Every write then lands at the file's
// end, so processes that share one log name (started in the same second) never overwrite each
// other's lines.
void openLogFile(LogState& s) {
    s.fd = ::open(s.path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    // A shared advisory lock for as long as the file is open tells other processes' log
    // rotations that this log is still being written.
    if (s.fd >= 0) ::flock(s.fd, LOCK_SH | LOCK_NB);
}

// The whole message in one write(2), so that it is never torn by another process's lines; the
// rest is written on only when the system took part of it (a full disk, a signal).
void writeMessage(int fd, const char* text, size_t size) {
    while (size > 0) {
        const ssize_t put = ::write(fd, text, size);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return;
        text += put;
        size -= static_cast<size_t>(put);
    }
}

}  // namespace

void shrSetLogFileName(const char* path) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    closeLogFile(s);
    s.path = path ? path : "";
}

void shrLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::vector<char> text(length > 0 ? static_cast<size_t>(length) + 1 : 1, '\0');
    if (length > 0) std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    const size_t size = length > 0 ? static_cast<size_t>(length) : 0;

    LogState& s = state();
    std::lock_guard lock(s.mutex);
    std::fwrite(text.data(), 1, size, stdout);
    std::fflush(stdout);
    if (s.fd < 0 && !s.path.empty()) openLogFile(s);
    if (s.fd >= 0) writeMessage(s.fd, text.data(), size);
}

void shrResetLogForTesting() { shrSetLogFileName(""); }
