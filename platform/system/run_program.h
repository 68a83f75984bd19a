#pragma once
// Runs a program directly, without a shell: nothing in an argument (quotes, blanks, "$", ";")
// can change what is run.

#include <string>
#include <vector>

// Starts the program at `path` with `arguments` (argv[0] is `path`; the argument vector is built
// before the child is made), waits for it and returns its exit status 0..255. A program that
// cannot be executed makes the child end at once with status 127 (without running the parent's
// exit handlers); a program ended by a signal gives 128 + the signal number; -1 when no child
// could be made.
int RunProgramAndWait(const std::string& path, const std::vector<std::string>& arguments);
