#pragma once
// Starts a program as a child process (no shell) that the test can signal while it runs: with
// extra environment settings, standard output and error into files, SIGINT and SIGTERM at their
// default actions, and optionally a file-size limit (RLIMIT_FSIZE, with SIGXFSZ ignored, so a
// write past the limit fails with EFBIG as a write to a full disk fails).

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/program_words.h"

namespace hvtest {

struct ChildOptions {
    std::map<std::string, std::string> settings;  // an empty value removes the variable
    long long fileSizeLimit = -1;                 // bytes; -1 none
    std::string standardOutput = "/dev/null";
    std::string standardError = "/dev/null";
};

// The child's process id, or -1.
inline pid_t StartChild(const std::string& program, const std::vector<std::string>& arguments,
                        const ChildOptions& options) {
    ProgramWords words(program, arguments, options.settings);

    const pid_t child = ::fork();
    if (child != 0) return child;
    // In the child only async-signal-safe calls until the program runs.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    ::sigaction(SIGINT, &fallback, nullptr);
    ::sigaction(SIGTERM, &fallback, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (options.fileSizeLimit >= 0) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGXFSZ, &ignore, nullptr);
        const struct rlimit limit = {static_cast<rlim_t>(options.fileSizeLimit),
                                     static_cast<rlim_t>(options.fileSizeLimit)};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
    }
    const int out = ::open(options.standardOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
    const int err = ::open(options.standardError.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
    if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(126);
    ::execve(program.c_str(), words.argv(), words.envp());
    ::_exit(127);
}

// Waits for the child: its exit status, or 128 + the number of the signal that ended it.
inline int WaitForChild(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {}
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace hvtest
