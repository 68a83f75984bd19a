#pragma once
// Runs the huevista program as a separate process (no shell) with extra environment settings,
// and captures its exit status, standard output and standard error. Standard output may be
// given instead (a pipe, a device), and is then not captured; any of descriptors 0 to 2 may be
// started closed, as "2>&-" in a shell starts it.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tests/support/program_words.h"
#include "tests/support/temp_dir.h"

namespace hvtest {

struct ProcessResult {
    int status = -1;
    std::string out;
    std::string err;
};

inline ProcessResult RunCapturing(const std::string& program, const std::vector<std::string>& arguments,
                                  const std::map<std::string, std::string>& settings, int standardOutput = -1,
                                  const std::vector<int>& closedDescriptors = {}) {
    TempDir capture;
    const std::string outPath = capture.file("out"), errPath = capture.file("err");

    ProgramWords words(program, arguments, settings);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const auto closed = [&](int fd) {
        return std::find(closedDescriptors.begin(), closedDescriptors.end(), fd) != closedDescriptors.end();
    };
    if (closed(1))
        posix_spawn_file_actions_addclose(&actions, 1);
    else if (standardOutput >= 0)
        posix_spawn_file_actions_adddup2(&actions, standardOutput, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (closed(2))
        posix_spawn_file_actions_addclose(&actions, 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (closed(0)) posix_spawn_file_actions_addclose(&actions, 0);
    pid_t child = 0;
    ProcessResult result;
    if (posix_spawn(&child, program.c_str(), &actions, nullptr, words.argv(), words.envp()) == 0) {
        int status = 0;
        while (waitpid(child, &status, 0) < 0) {}
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    result.out = read_file(outPath);
    result.err = read_file(errPath);
    return result;
}

}  // namespace hvtest
