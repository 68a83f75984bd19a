#pragma once
// Temporary files that a write makes beside its final file: the ones of this process are removed
// when a signal ends it, and the ones a process killed outright (SIGKILL, a crash) left behind
// are removed by the next run that writes there.
//
// A path is held from just before its file is made until it was renamed, linked or removed. The
// table of held paths is fixed and filled without allocation, so the signal handler only reads it
// and calls unlink: it removes every held file, restores the signal's default action and raises
// the signal again, so the process ends as the signal asked (a non-zero status). Every signal
// whose default action ends the process is handled so, unless the process ignores it or has a
// handler of its own for it.
//
// A temporary made by create_held_temporary also holds an open file description lock (an OFD
// write lock, fcntl F_OFD_SETLK) on its file for as long as it is held, whichever descriptors the
// writer opens and closes meanwhile. That lock, not a process id, tells a live writer's file from
// a dead one's: a process id says nothing of a process in another PID namespace (a container
// sharing the folder) and is reused. A file whose lock can be taken has no writer left.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace hv::files {

// Paths held at once; a path beyond them is written all the same, without the guard.
inline constexpr std::size_t kHeldTemporarySlots = 64;

// The longest name of one folder entry (NAME_MAX of Linux file systems).
inline constexpr std::size_t kMaxFileNameBytes = 255;

// Holds `path` for removal when a signal ends the process. The first call installs the handlers.
// False when the path is too long or every slot is taken.
bool hold_temporary(const char* path);

// Forgets a held path (its file was renamed, linked or removed) and drops its lock.
void release_temporary(const char* path);

// Removes the file and forgets the path.
void discard_temporary(const char* path);

// Removes every held file now: for a process that ends without a signal (an unhandled failure).
// Async-signal-safe; the paths stay taken, as the process is ending.
void remove_held_temporaries();

// Makes the new file `path` (never one already there; mode 0666 less the umask), held for removal
// and locked for as long as it is held. Returns a write-only descriptor (close-on-exec) that the
// caller closes when it likes (the lock stays until the path is released), or -1 with errno set:
// EEXIST when a file has that name.
int create_held_temporary(const char* path);

// Tells whether a folder entry's name is one of our temporaries.
using TemporaryNameTest = std::function<bool(std::string_view name)>;

// Removes the temporaries in `folder` that no process writes any more: an entry whose name `ours`
// accepts, that is a regular file (a symbolic link or anything else is never touched, nor
// followed) and whose lock this process can take. A file on a file system without locks is never
// proven stale, so it stays. Returns the count removed.
std::size_t remove_stale_temporaries(const char* folder, const TemporaryNameTest& ours);

// The name create_temporary_beside gives a temporary of the final name `name`:
// "<name>.huevista-tmp-<pid>-<count>-<8 hex digits>", with the final name cut (at a character's
// boundary) so that the whole fits kMaxFileNameBytes.
std::string temporary_beside_name(std::string_view name, unsigned count, unsigned random);

// Whether a name is one that temporary_beside_name gave, for a final name that starts with
// `prefix`.
bool is_temporary_beside(std::string_view name, std::string_view prefix);

// The first bytes of `text`, at most `bytes` of them, never cut inside a UTF-8 sequence.
std::string_view cut_to_bytes(std::string_view text, std::size_t bytes);

}  // namespace hv::files
