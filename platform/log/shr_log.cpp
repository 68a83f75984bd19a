#include "platform/log/shr_log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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
    bool refusalLogged = false;  // the path was found not to be a regular file, and that was said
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
// other's lines. Only a regular file is taken, never through a symbolic link: a link planted
// under the name would have this run's log written wherever it points. The open never waits on a
// pipe planted under the name. False with the reason when the path holds something else.
bool openLogFile(LogState& s, std::string& refusal) {
    const int fd = ::open(s.path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        // A symbolic link (ELOOP), a pipe with no reader (ENXIO), a folder (EISDIR): no file to log into.
        if (errno == ELOOP || errno == ENXIO || errno == EISDIR) refusal = "not a regular file";
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        refusal = "not a regular file";
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    s.fd = fd;
    // A shared advisory lock for as long as the file is open tells other processes' log
    // rotations that this log is still being written.
    ::flock(s.fd, LOCK_SH | LOCK_NB);
    return true;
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
    s.refusalLogged = false;
}

void shrLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    // Room for the line end that a message without one is given.
    std::vector<char> text(length > 0 ? static_cast<size_t>(length) + 2 : 1, '\0');
    if (length > 0) std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    size_t size = length > 0 ? static_cast<size_t>(length) : 0;
    // Every message is a line of its own: some texts carry no line end of their own, and would
    // run on into the next message.
    if (size > 0 && text[size - 1] != '\n') text[size++] = '\n';

    LogState& s = state();
    std::lock_guard lock(s.mutex);
    std::fwrite(text.data(), 1, size, stdout);
    std::string refusal;
    if (s.fd < 0 && !s.path.empty() && !openLogFile(s, refusal) && !refusal.empty() && !s.refusalLogged) {
        // Said once: the open is tried again at each message, and the answer stays the same.
        s.refusalLogged = true;
        std::fprintf(stdout, "Log file %s is %s: logging to standard output only\n", s.path.c_str(), refusal.c_str());
    }
    std::fflush(stdout);
    if (s.fd >= 0) writeMessage(s.fd, text.data(), size);
}

void shrResetLogForTesting() { shrSetLogFileName(""); }
