#pragma once
// Temporary files that a write makes beside its final file: the ones of this process are removed
// when SIGINT or SIGTERM ends it, and the ones a process killed outright (SIGKILL, a crash) left
// behind are removed by the next run that writes there.
//
// A path is held from just before its file is made until it was renamed, linked or removed. The
// table of held paths is fixed and filled without allocation, so the signal handler only reads it
// and calls unlink: it removes every held file, restores the signal's default action and raises
// the signal again, so the process ends as the signal asked (a non-zero status).

#include <cstddef>
#include <regex>

namespace hv::files {

// Paths held at once; a path beyond them is written all the same, without the guard.
inline constexpr std::size_t kHeldTemporarySlots = 64;

// Holds `path` for removal on SIGINT or SIGTERM. The first call installs the handlers (a signal
// the process ignores stays ignored). False when the path is too long or every slot is taken.
bool hold_temporary(const char* path);

// Forgets a held path (its file was renamed, linked or removed).
void release_temporary(const char* path);

// Removes the file and forgets the path.
void discard_temporary(const char* path);

// Removes the temporaries in `folder` left by processes that no longer run. A name is one of ours
// when it matches `pattern` whole, whose first group is the process id of its writer; the entry
// must be a regular file (a symbolic link or anything else is never touched, nor followed); it
// is removed only when no process has that id. Returns the count removed.
std::size_t remove_stale_temporaries(const char* folder, const std::regex& pattern);

// The names create_temporary_beside gives, for final names that match `final_pattern` (a regular
// expression without groups): "<final>.tmp-<pid>-<count>-<8 hex digits>".
std::regex temporary_name_pattern(const char* final_pattern);

}  // namespace hv::files
