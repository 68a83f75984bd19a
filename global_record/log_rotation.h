#pragma once
// The run logs and their rotation. Each process run logs into one file named with its start time;
// at start-up a detached thread folds the run logs of earlier runs into at most five numbered
// logs ("HuevistaVEVE-log-01.txt" ...), each receiving no further run log once it holds
// 500000 lines or more.
//
// One process rotates at a time: a rotation holds the exclusive lock (flock) on the log folder
// itself from its listing to its renumbering, and a rotation that finds it taken does nothing.
// A new numbered log is made only when a run log is folded into it, and is numbered after the
// highest number in use.
//
// A run log is folded only when no other process still writes it: the log call holds a shared
// advisory lock (flock) on the file it writes, and the rotation folds a run log only while it
// holds the exclusive lock on it. A run log that cannot be locked, opened or read through is left
// in place, untouched, for a later rotation. Only regular files take part: a symbolic link or
// anything else under a log's name is left alone, and nothing is read or written through one.

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

// The prefix of every log file name.
inline constexpr std::string_view kLogPrefix = "HuevistaVEVE-log-";

// A numbered log receives no further run log once its line count is greater than this.
inline constexpr std::uint64_t kNumberedLogLineLimit = 499999;
// At most this many numbered logs remain after a rotation.
inline constexpr std::size_t kNumberedLogsKept = 5;
// No rotation when the newest earlier run log started less than this many seconds before this run.
inline constexpr int kRotationMinimumAgeSeconds = 60;

// The run log's file name for a start at `start` (local time):
// prefix + "YYYY-MM-DD-hh-mm-ss" + ".txt".
std::string RunLogFileName(const std::tm& start);

// The start time that a run log's path names (local time, daylight saving time not in effect).
// Throws std::runtime_error("Invalid filename format.") when the path does not end in a run log name.
std::time_t convert_log_filename_to_time(const std::string& path);

// The rotation itself, on the calling thread: folds the run logs of `logFolder` (which ends with
// "/") other than `excluded` (this run's log) into the numbered logs, then keeps and renumbers
// at most five of them. Errors are logged; nothing is thrown.
void RotateLogsThreadMain(std::string logFolder, std::string excluded);
