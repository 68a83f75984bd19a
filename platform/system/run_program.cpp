/*
 * Forks, executes the program in the child and turns the status the parent waits for into one
 * integer.
 */
#include "platform/system/run_program.h"

#include <cerrno>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/system/argument_vector.h"

int RunProgramAndWait(const std::string& path, const std::vector<std::string>& arguments) {
    const ArgumentVector argv(path, arguments);

    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        ::execv(argv.argv()[0], argv.argv());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        // A signal handler can interrupt the wait; trying again keeps the child from staying
        // unreaped.
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A program killed by signal 9 gives 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}
