#include "resources/temporary_files.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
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
    char path[4096];
};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slots");

Slot g_slots[kHeldTemporarySlots];

constexpr int kGuardedSignals[] = {SIGINT, SIGTERM};

extern "C" void RemoveHeldTemporariesAndEnd(int signal) {
    for (Slot& slot : g_slots) {
        int expected = kHeld;
        if (slot.state.compare_exchange_strong(expected, kTakenByHandler)) ::unlink(slot.path);
    }
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    // Blocked while this handler runs: delivered, with its default action, as it returns.
    ::raise(signal);
}

void InstallHandlers() {
    for (const int signal : kGuardedSignals) {
        struct sigaction previous {};
        if (::sigaction(signal, nullptr, &previous) != 0) continue;
        if (previous.sa_handler == SIG_IGN) continue;  // e.g. a background job's SIGINT
        struct sigaction action {};
        action.sa_handler = RemoveHeldTemporariesAndEnd;
        sigemptyset(&action.sa_mask);
        for (const int other : kGuardedSignals) sigaddset(&action.sa_mask, other);
        action.sa_flags = SA_RESTART;
        ::sigaction(signal, &action, nullptr);
    }
}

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

std::size_t remove_stale_temporaries(const char* folder, const TemporaryNameOwner& owner) {
    const int directory = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) return 0;
    DIR* listing = ::fdopendir(directory);
    if (listing == nullptr) {
        ::close(directory);
        return 0;
    }
    std::size_t removed = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        const long pid = owner(name);
        if (pid <= 0 || pid == static_cast<long>(::getpid())) continue;
        // A process that runs (or one we may not signal) still owns its file.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        struct stat st {};
        if (::fstatat(directory, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::unlinkat(directory, entry->d_name, 0) == 0) ++removed;
    }
    ::closedir(listing);
    return removed;
}

long leading_process_id(std::string_view text, std::size_t* length) {
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    *length = digits;
    if (digits == 0 || digits > 9) return -1;
    return std::strtol(std::string(text.substr(0, digits)).c_str(), nullptr, 10);
}

long temporary_beside_owner(std::string_view name, std::string_view prefix, std::string_view suffix) {
    constexpr std::string_view kMarker = ".tmp-";
    const std::size_t marker = name.rfind(kMarker);
    if (marker == std::string_view::npos) return -1;
    const std::string_view final_name = name.substr(0, marker);
    if (final_name.size() < prefix.size() + suffix.size() || final_name.substr(0, prefix.size()) != prefix ||
        final_name.substr(final_name.size() - suffix.size()) != suffix)
        return -1;
    // "<pid>-<count>-<8 hex digits>"
    std::string_view rest = name.substr(marker + kMarker.size());
    std::size_t length = 0;
    const long pid = leading_process_id(rest, &length);
    if (pid < 0 || length >= rest.size() || rest[length] != '-') return -1;
    rest.remove_prefix(length + 1);
    std::size_t count = 0;
    while (count < rest.size() && rest[count] >= '0' && rest[count] <= '9') ++count;
    if (count == 0 || count >= rest.size() || rest[count] != '-') return -1;
    rest.remove_prefix(count + 1);
    if (rest.size() != 8) return -1;
    for (const char c : rest)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return -1;
    return pid;
}

}  // namespace hv::files
