#include "platform/system/launch_program.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <system_error>
#include <thread>

#include "platform/system/argument_vector.h"

extern char** environ;

bool LaunchProgram(const std::string& path, const std::vector<std::string>& arguments) {
    const ArgumentVector argv(path, arguments);

    // posix_spawn reports a program that cannot be executed as its own failure.
    pid_t child = 0;
    if (::posix_spawn(&child, path.c_str(), nullptr, nullptr, argv.argv(), environ) != 0) return false;
    try {
        std::thread([child] {
            int status = 0;
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
        }).detach();
    } catch (const std::system_error&) {
        // Without a reaper the child stays a zombie until this process ends; it still runs.
    }
    return true;
}
