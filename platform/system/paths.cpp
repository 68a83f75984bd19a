#include "platform/system/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

}  // namespace

std::string SystemSupportFolder() {
    std::string folder = environment("HUEVISTA_SUPPORT_DIR");
    return folder.empty() ? std::string("/usr/local/share") : folder;
}

std::string DataFolderPath() { return SystemSupportFolder() + "/Huevista"; }

std::string HomeFolder() {
    std::string home = environment("HOME");
    if (!home.empty()) return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return "/";
}

std::string UserSupportFolder() {
    // The XDG rule: a relative value is invalid and ignored.
    std::string folder = environment("XDG_DATA_HOME");
    if (!folder.empty() && folder.front() == '/') return folder;
    return HomeFolder() + "/.local/share";
}

std::string LogFolderPath() { return UserSupportFolder() + "/Huevista/Logs/"; }

std::string DesktopFolder() {
    std::string folder = environment("XDG_DESKTOP_DIR");
    return folder.empty() ? HomeFolder() + "/Desktop" : folder;
}
