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
#include <functional>
#include <string_view>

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

// Tells whether a name is one of our temporaries: the process id of its writer, or -1.
using TemporaryNameOwner = std::function<long(std::string_view name)>;

// Removes the temporaries in `folder` left by processes that no longer run. A name is one of ours
// when `owner` gives its writer's process id; the entry must be a regular file (a symbolic link
// or anything else is never touched, nor followed); it is removed only when no process has that
// id. Returns the count removed.
std::size_t remove_stale_temporaries(const char* folder, const TemporaryNameOwner& owner);

// The writer's process id in a name that create_temporary_beside gave,
// "<final>.tmp-<pid>-<count>-<8 hex digits>", for a final name that starts with `prefix` and ends
// with `suffix`; -1 for any other name.
long temporary_beside_owner(std::string_view name, std::string_view prefix, std::string_view suffix);

// The process id of the digits at the start of `text` (up to `*length` of them, which it sets to
// the count read); -1 when there are none or too many.
long leading_process_id(std::string_view text, std::size_t* length);

}  // namespace hv::files
