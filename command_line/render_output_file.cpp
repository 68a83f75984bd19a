#include "command_line/render_output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>

#include "resources/temporary_files.h"

namespace {

constexpr std::string_view kPartialMarker = ".huevista-partial-";

// The longest process id and attempt number: "-" and up to ten digits each.
constexpr std::size_t kNumbersBytes = 22;

// The extension of ".NAME.huevista-partial-PID.EXT" or ".NAME.huevista-partial-PID-N.EXT" ("" when
// it has none), or nothing when the name is not of that form.
std::optional<std::string> PartialFileExtension(std::string_view name) {
    const std::size_t marker = name.rfind(kPartialMarker);
    if (name.empty() || name[0] != '.' || marker == std::string_view::npos || marker < 1) return std::nullopt;
    std::string_view rest = name.substr(marker + kPartialMarker.size());
    // The process id, then the attempt number if any.
    for (int number = 0; number < 2 && (number == 0 || (!rest.empty() && rest[0] == '-')); ++number) {
        if (number == 1) rest.remove_prefix(1);
        std::size_t digits = 0;
        while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
        if (digits == 0 || digits > 10) return std::nullopt;
        rest.remove_prefix(digits);
    }
    // Then the extension, if any: one dot and no other.
    if (!rest.empty() && (rest[0] != '.' || rest.size() == 1 || rest.find('.', 1) != std::string_view::npos))
        return std::nullopt;
    return std::string(rest);
}

// ".NAME.huevista-partial-PID.EXT", or ".NAME.huevista-partial-PID-N.EXT" when a file already has
// that name; NAME is cut so that the whole fits a folder entry. Empty when even the extension
// leaves no room.
std::string TemporaryName(const std::filesystem::path& target, int attempt) {
    const std::string stem = target.stem().string(), extension = target.extension().string();
    const std::size_t fixed = 1 + kPartialMarker.size() + kNumbersBytes + extension.size();
    if (fixed >= hv::files::kMaxFileNameBytes) return {};
    std::string name(".");
    name.append(hv::files::cut_to_bytes(stem, hv::files::kMaxFileNameBytes - fixed));
    name.append(kPartialMarker).append(std::to_string(::getpid()));
    if (attempt > 0) name.append("-").append(std::to_string(attempt));
    return name.append(extension);
}

}  // namespace

RenderOutputFile::~RenderOutputFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!temporary_.empty()) hv::files::discard_temporary(temporary_.c_str());
}

bool RenderOutputFile::checkReplaceable(std::string* message) const {
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return true;
    if (::faccessat(AT_FDCWD, path_.c_str(), W_OK, AT_EACCESS) == 0) return true;
    *message = "cannot write image " + path_ + ": " + std::strerror(errno);
    return false;
}

bool RenderOutputFile::makeTemporary(const std::function<bool(const std::string& extension)>& writable,
                                     std::string* message) {
    const std::filesystem::path target(path_);
    const std::filesystem::path folder = target.parent_path();
    hv::files::remove_stale_temporaries(folder.empty() ? "." : folder.c_str(), [&](std::string_view name) {
        const std::optional<std::string> extension = PartialFileExtension(name);
        return extension && !extension->empty() && writable(*extension);
    });

    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        const std::string name = TemporaryName(target, attempt);
        if (name.empty()) {
            error = ENAMETOOLONG;
            break;
        }
        const std::string candidate = (folder / name).string();
        fd_ = hv::files::create_held_temporary(candidate.c_str());
        error = errno;
        if (fd_ >= 0) {
            temporary_ = candidate;
            return true;
        }
    }
    *message = "cannot write image " + path_ + ": " + std::strerror(error);
    return false;
}

bool RenderOutputFile::commit(std::string* message) {
    if (!checkReplaceable(message)) return false;  // the destructor removes the temporary
    // The replaced output's permission bits, else those the temporary was made with (0666 less
    // the umask), as a new file gets them.
    struct stat st {};
    if (::stat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::fchmod(fd_, st.st_mode & 0777) != 0) {
        *message = "cannot write image " + path_ + ": " + std::strerror(errno);
        return false;
    }
    if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
        *message = "cannot write image " + path_ + ": " + std::strerror(errno);
        return false;
    }
    hv::files::release_temporary(temporary_.c_str());
    temporary_.clear();
    ::close(fd_);
    fd_ = -1;
    return true;
}
