#pragma once
// The end of a command that runs out of memory or threads where it cannot be caught: an exception
// thrown on a thread of a library's own (a thread pool that fails to start another thread) or
// out of code that may not throw ends the process through std::terminate. For those failures the
// process ends with one line, "huevista COMMAND: not enough memory..." on standard error, and
// status 1, after removing the temporary files it held. Any other uncaught exception ends it as
// before: the standard library's message, then abort.

#include <exception>

// Installs the handler for the command of that name (a string that lives as long as the process).
void EndResourceFailuresWithOneLine(const char* command);

// What an uncaught exception says when it is such a failure ("not enough memory", "not enough
// memory to start a thread"), else nullptr.
const char* ResourceFailureText(const std::exception_ptr& failure);
