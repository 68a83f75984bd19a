#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string_view>
#include <system_error>

#include "command_line/resource_failures.h"
#include "resources/temporary_files.h"

namespace {

const char* g_command = "";
std::terminate_handler g_previous = nullptr;

constexpr const char* kNoMemory = "not enough memory";
constexpr const char* kNoThread = "not enough memory to start a thread";

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

[[noreturn]] void EndOnTerminate() {
    // Several threads may fail at once: the first one ends the process, the others wait for it.
    static std::atomic<bool> ending{false};
    if (ending.exchange(true))
        for (;;) ::pause();
    const char* failure = ResourceFailureText(std::current_exception());
    if (failure == nullptr) {
        if (g_previous != nullptr) g_previous();
        std::abort();
    }
    hv::files::remove_held_temporaries();
    char line[256];
    const int length = std::snprintf(line, sizeof line, "huevista %s: %s\n", g_command, failure);
    if (length > 0) (void)!::write(STDERR_FILENO, line, static_cast<std::size_t>(length));
    ::_exit(1);
}

}  // namespace

const char* ResourceFailureText(const std::exception_ptr& failure) {
    if (!failure) return nullptr;
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    } catch (const std::system_error& error) {
        // A thread that could not be made: std::thread's error.
        if (error.code() == std::errc::resource_unavailable_try_again || error.code() == std::errc::not_enough_memory)
            return kNoThread;
    } catch (const std::exception& error) {
        // A library's own report of the system's error, which ends with its text (a thread pool's
        // "pthread_create has failed: Resource temporarily unavailable").
        const std::string_view text = error.what();
        if (EndsWith(text, std::strerror(EAGAIN)) || EndsWith(text, std::strerror(ENOMEM))) return kNoThread;
    } catch (...) {}
    return nullptr;
}

void EndResourceFailuresWithOneLine(const char* command) {
    g_command = command;
    // The C library loads its unwinder (libgcc_s) when it first needs it, to unwind an exception
    // through one of its own functions, and aborts the process when it cannot: under a shortage of
    // memory it could not. A backtrace loads it now, once for the process.
    void* frame[1];
    ::backtrace(frame, 1);
    const std::terminate_handler previous = std::set_terminate(EndOnTerminate);
    if (previous != EndOnTerminate) g_previous = previous;
}
