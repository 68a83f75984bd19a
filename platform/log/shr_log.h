#pragma once
// The process's log call: every message goes to standard output and to the run's log file.

// Sets the path of the log file (copied). The file is opened for appending (created when missing)
// at the first message, and holds a shared advisory lock (flock) while open, which marks it as
// live to log rotations. Processes started in the same second share one log name: their lines
// end up one after another in the one file. Only a regular file is logged into, never through a
// symbolic link; anything else under the name is treated as no file (said once on standard output).
void shrSetLogFileName(const char* path);

// Formats a message printf-style and writes it to standard output and the log file, flushing
// both; the file receives each message in one write, so lines of concurrent processes never
// tear. While the file cannot be opened, messages go to standard output only and the open is
// tried again at the next message. Every message ends its line: one whose text lacks the line
// end is given one.
void shrLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Test hook: closes the log file and forgets its path, so a test can start a fresh log.
void shrResetLogForTesting();
