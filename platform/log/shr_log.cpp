#include "platform/log/shr_log.h"

#include <stdio.h>
#include <sys/file.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct LogState {
    std::mutex mutex;  // keeps one message's bytes together in both outputs
    std::string path;
    FILE* file = nullptr;
};

LogState& state() {
    static LogState s;
    return s;
}

}  // namespace

void shrSetLogFileName(const char* path) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file) {
        std::fclose(s.file);
        s.file = nullptr;
    }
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
    if (!s.file && !s.path.empty()) {
        s.file = std::fopen(s.path.c_str(), "w");
        // A shared advisory lock for as long as the file is open tells other processes' log
        // rotations that this log is still being written.
        if (s.file) ::flock(fileno(s.file), LOCK_SH | LOCK_NB);
    }
    if (s.file) {
        std::fwrite(text.data(), 1, size, s.file);
        std::fflush(s.file);
    }
}

void shrResetLogForTesting() { shrSetLogFileName(""); }
