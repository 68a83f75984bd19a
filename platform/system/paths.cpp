/*
 * Works out folder paths from environment variables, with fixed or password-database fallbacks,
 * and creates user folders on request. Each lookup reads the environment afresh and caches
 * nothing, so a changed variable takes effect at the next call.
 */
#include "platform/system/paths.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// The path without "." and ".." steps and without a trailing separator.
std::filesystem::path Plain(const std::string& path) {
    std::filesystem::path plain = std::filesystem::path(path).lexically_normal();
    // Normalizing keeps a trailing separator as an empty last name: "/home/u/" becomes "/home/u"
    // here, while "/" has no relative part and stays.
    if (!plain.has_filename() && plain.has_relative_path()) plain = plain.parent_path();
    return plain;
}

bool IsInside(const std::filesystem::path& folder, const std::filesystem::path& outer) {
    // Whole path components are compared, so "/home/ab2" is not inside "/home/ab"; a folder counts
    // as inside itself.
    return std::mismatch(outer.begin(), outer.end(), folder.begin(), folder.end()).first == outer.end();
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
    // sysconf answers -1 when it has no figure to suggest, hence the fallback size.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry gives 0 with a null result, so both are checked. The entry's strings
    // lie in the buffer and are copied into the returned string before it is freed.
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

std::string MakeUserFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    const std::string home = HomeFolder();
    std::error_code error;
    // This must come before create_directories, which would make a missing home as one more
    // parent.
    if (IsInside(Plain(folder), Plain(home)) && !fs::is_directory(home, error))
        return "the home folder " + home + " does not exist";
    fs::create_directories(folder, error);
    if (error) return error.message();
    // Opening the folder for reading shows that it can be listed.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    ::close(fd);
    // AT_EACCESS tests the effective user, as opening a file does; making an entry needs search
    // permission besides write.
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return std::strerror(errno);
    return {};
}
