#include "resources/temporary_files.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hv::files {

namespace {

// A slot is free, being filled by the thread that claimed it, held (its path complete), or taken
// by the signal handler, which leaves it so: the process is ending.
enum SlotState : int { kFree = 0, kFilling = 1, kHeld = 2, kTakenByHandler = 3 };

struct Slot {
    std::atomic<int> state{kFree};
    int lock = -1;  // a descriptor of the file that carries its lock, -1 when none
    char path[4096];
};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slots");

Slot g_slots[kHeldTemporarySlots];

// The signals whose default action ends the process (with a core dump or without); the real-time
// signals, whose range is known only at run time, come after them.
constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,
                                  SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU,
                                  SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};

template <class Each>
void ForEachEndingSignal(const Each& each) {
    for (const int signal : kEndingSignals) each(signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) each(signal);
}

extern "C" void RemoveHeldTemporariesAndEnd(int signal) {
    remove_held_temporaries();
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    // Blocked while this handler runs: delivered, with its default action, as it returns (a fault
    // signal comes again from the faulting instruction).
    ::raise(signal);
}

void InstallHandlers() {
    ForEachEndingSignal([](int signal) {
        struct sigaction previous {};
        if (::sigaction(signal, nullptr, &previous) != 0) return;
        // An ignored signal stays ignored (a background job's SIGINT, SIGPIPE of a command that
        // writes into a pipe), and a handler of someone else's (a sanitizer's) stays.
        if ((previous.sa_flags & SA_SIGINFO) != 0 || previous.sa_handler != SIG_DFL) return;
        struct sigaction action {};
        action.sa_handler = RemoveHeldTemporariesAndEnd;
        sigfillset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(signal, &action, nullptr);
    });
}

// Takes a lock of that type on the open file description. False when another description holds a
// lock on the file, or the file system has no locks.
bool TakeLock(int fd, short type, bool wait) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    while (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) != 0)
        if (errno != EINTR) return false;
    return true;
}

// Gives the held path the descriptor that carries its lock.
void AttachLock(const char* path, int lock) {
    for (Slot& slot : g_slots) {
        if (slot.state.load() == kHeld && std::strcmp(slot.path, path) == 0) {
            slot.lock = lock;
            return;
        }
    }
    if (lock >= 0) ::close(lock);
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Opens a regular file of the folder to try its lock: for writing when the file allows it, else
// for reading (a read lock conflicts with a writer's write lock just the same). -1 for anything
// but the regular file `named` describes.
int OpenToLock(int directory, const char* name, const struct stat& named, short* type) {
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    *type = F_WRLCK;
    int fd = ::openat(directory, name, O_RDWR | kFlags);
    if (fd < 0 && errno == EACCES) {
        *type = F_RDLCK;
        fd = ::openat(directory, name, O_RDONLY | kFlags);
    }
    if (fd < 0) return -1;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || !SameFile(opened, named)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool AllDigits(std::string_view text, std::size_t most) {
    if (text.empty() || text.size() > most) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

constexpr std::string_view kBesideMarker = ".huevista-tmp-";

}  // namespace

bool hold_temporary(const char* path) {
    static std::once_flag installed;
    std::call_once(installed, InstallHandlers);
    const std::size_t length = std::strlen(path);
    if (length >= sizeof(Slot::path)) return false;
    for (Slot& slot : g_slots) {
        int expected = kFree;
        if (!slot.state.compare_exchange_strong(expected, kFilling)) continue;
        std::memcpy(slot.path, path, length + 1);
        slot.lock = -1;
        slot.state.store(kHeld);
        return true;
    }
    return false;
}

void release_temporary(const char* path) {
    for (Slot& slot : g_slots) {
        if (slot.state.load() != kHeld || std::strcmp(slot.path, path) != 0) continue;
        int expected = kHeld;
        if (slot.state.compare_exchange_strong(expected, kFilling)) {
            // Checked again now that no handler can take it: another thread may have released
            // and re-held the slot between the look and the claim.
            if (std::strcmp(slot.path, path) == 0) {
                if (slot.lock >= 0) ::close(slot.lock);
                slot.lock = -1;
                slot.state.store(kFree);
                return;
            }
            slot.state.store(kHeld);
        }
    }
}

void discard_temporary(const char* path) {
    ::unlink(path);
    release_temporary(path);
}

void remove_held_temporaries() {
    for (Slot& slot : g_slots) {
        int expected = kHeld;
        if (slot.state.compare_exchange_strong(expected, kTakenByHandler)) ::unlink(slot.path);
    }
}

int create_held_temporary(const char* path) {
    // A sweep of another process may take the new file between its making and its lock, and
    // remove it: the name is free again then, and made anew.
    for (int attempt = 0; attempt < 16; ++attempt) {
        // Held before it exists, so an interrupt at any moment leaves no file of that name.
        const bool held = hold_temporary(path);
        const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            const int saved = errno;
            if (held) release_temporary(path);
            errno = saved;
            return -1;
        }
        // Waits out a sweep that holds it for a moment. A file system without locks leaves the
        // file unlocked, which no sweep then removes.
        TakeLock(fd, F_WRLCK, true);
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_nlink == 0) {
            ::close(fd);
            if (held) release_temporary(path);
            continue;
        }
        if (held) AttachLock(path, ::fcntl(fd, F_DUPFD_CLOEXEC, 0));
        return fd;
    }
    errno = EEXIST;
    return -1;
}

std::size_t remove_stale_temporaries(const char* folder, const TemporaryNameTest& ours) {
    const int directory = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) return 0;
    DIR* listing = ::fdopendir(directory);
    if (listing == nullptr) {
        ::close(directory);
        return 0;
    }
    std::size_t removed = 0;
    while (const dirent* entry = ::readdir(listing)) {
        if (!ours(entry->d_name)) continue;
        struct stat named {};
        if (::fstatat(directory, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode)) continue;
        short type = F_WRLCK;
        const int fd = OpenToLock(directory, entry->d_name, named, &type);
        if (fd < 0) continue;
        // Its writer still holds the lock, or the file system has none: the file stays. Else the
        // lock is ours while the name is checked to hold that same file and removed.
        struct stat now {};
        if (TakeLock(fd, type, false) && ::fstatat(directory, entry->d_name, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
            SameFile(now, named) && ::unlinkat(directory, entry->d_name, 0) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(listing);
    return removed;
}

std::string_view cut_to_bytes(std::string_view text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    // Back to the first byte of a character: UTF-8 continuation bytes are 10xxxxxx.
    while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
    return text.substr(0, bytes);
}

std::string temporary_beside_name(std::string_view name, unsigned count, unsigned random) {
    char tail[64];
    const int length = std::snprintf(tail, sizeof tail, "%.*s%d-%u-%08x", static_cast<int>(kBesideMarker.size()),
                                     kBesideMarker.data(), static_cast<int>(::getpid()), count, random);
    std::string temporary(cut_to_bytes(name, kMaxFileNameBytes - static_cast<std::size_t>(length)));
    return temporary.append(tail, static_cast<std::size_t>(length));
}

bool is_temporary_beside(std::string_view name, std::string_view prefix) {
    const std::size_t marker = name.rfind(kBesideMarker);
    if (marker == std::string_view::npos || marker < prefix.size() || name.substr(0, prefix.size()) != prefix)
        return false;
    // "<pid>-<count>-<8 hex digits>"
    const std::string_view rest = name.substr(marker + kBesideMarker.size());
    const std::size_t first = rest.find('-');
    const std::size_t second = first == std::string_view::npos ? first : rest.find('-', first + 1);
    if (second == std::string_view::npos || !AllDigits(rest.substr(0, first), 10) ||
        !AllDigits(rest.substr(first + 1, second - first - 1), 10) || rest.size() - second - 1 != 8)
        return false;
    for (const char c : rest.substr(second + 1))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace hv::files
