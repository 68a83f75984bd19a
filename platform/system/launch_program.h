#pragma once
// Starts a program directly, without a shell and without waiting for it: the companion colour
// picker runs beside the window while the window polls for its answer.

#include <string>
#include <vector>

// Starts the program at `path` with `arguments` (argv[0] is `path`), each passed unchanged as one
// argument, and returns at once. True when the program was started; false when it could not be
// (missing, not executable, no process left). The child is reaped by a detached thread when it
// ends, so no finished child lingers.
bool LaunchProgram(const std::string& path, const std::vector<std::string>& arguments);
