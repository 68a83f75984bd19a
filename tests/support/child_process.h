#pragma once
// Starts a program as a child process (no shell) that the test can signal while it runs: with
// extra environment settings, standard output and error into files, every signal at its default
// action, and optionally a file-size limit (RLIMIT_FSIZE, with SIGXFSZ ignored, so a write past
// the limit fails with EFBIG as a write to a full disk fails), an address-space limit
// (RLIMIT_AS, as `ulimit -v` sets it) or, for a child of root, without root's power over file
// permissions (so that it is refused what a user is refused).

#include <fcntl.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/program_words.h"

namespace hvtest {

// The status of a child that could not be started without root's power over file permissions.
inline constexpr int kCannotRunAsUser = 125;

struct ChildOptions {
    std::map<std::string, std::string> settings;  // an empty value removes the variable
    long long fileSizeLimit = -1;                 // bytes; -1 none
    long long addressSpaceLimit = -1;             // bytes; -1 none
    bool asUser = false;                          // without CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH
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
    for (int signal = 1; signal < NSIG; ++signal)
        if (signal != SIGKILL && signal != SIGSTOP) ::sigaction(signal, &fallback, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    const struct rlimit noCore = {0, 0};  // a SIGQUIT the test sends would leave a core file
    ::setrlimit(RLIMIT_CORE, &noCore);
    if (options.fileSizeLimit >= 0) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGXFSZ, &ignore, nullptr);
        const struct rlimit limit = {static_cast<rlim_t>(options.fileSizeLimit),
                                     static_cast<rlim_t>(options.fileSizeLimit)};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
    }
    if (options.addressSpaceLimit >= 0) {
        const struct rlimit limit = {static_cast<rlim_t>(options.addressSpaceLimit),
                                     static_cast<rlim_t>(options.addressSpaceLimit)};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
    }
    // Dropped from the bounding set, which is all a program started by root keeps.
    if (options.asUser && ::geteuid() == 0 &&
        (::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) != 0 ||
         ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) != 0))
        ::_exit(kCannotRunAsUser);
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
