#include "command_line/render_output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "resources/temporary_files.h"

namespace {

constexpr std::string_view kPartialMarker = ".partial-";

// The writer's process id of ".NAME.partial-PID.EXT" or ".NAME.partial-PID-N.EXT", else -1.
long PartialFileOwner(std::string_view name) {
    const std::size_t marker = name.rfind(kPartialMarker);
    if (name.size() < 2 || name[0] != '.' || marker == std::string_view::npos || marker < 2) return -1;
    std::string_view rest = name.substr(marker + kPartialMarker.size());
    std::size_t length = 0;
    const long pid = hv::files::leading_process_id(rest, &length);
    if (pid < 0) return -1;
    rest.remove_prefix(length);
    if (!rest.empty() && rest[0] == '-') {  // the attempt number
        std::size_t digits = 1;
        while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
        if (digits == 1) return -1;
        rest.remove_prefix(digits);
    }
    // Then the extension, if any: one dot and no other.
    if (!rest.empty() && (rest[0] != '.' || rest.size() == 1 || rest.find('.', 1) != std::string_view::npos)) return -1;
    return pid;
}

// ".NAME.partial-PID.EXT", or ".NAME.partial-PID-N.EXT" when a file already has that name.
std::string TemporaryName(const std::filesystem::path& target, int attempt) {
    std::string name(".");
    name.append(target.stem().string()).append(".partial-").append(std::to_string(::getpid()));
    if (attempt > 0) name.append("-").append(std::to_string(attempt));
    return name.append(target.extension().string());
}

}  // namespace

RenderOutputFile::~RenderOutputFile() {
    if (!temporary_.empty()) hv::files::discard_temporary(temporary_.c_str());
}

bool RenderOutputFile::makeTemporary(std::string* message) {
    const std::filesystem::path target(path_);
    const std::filesystem::path folder = target.parent_path();
    hv::files::remove_stale_temporaries(folder.empty() ? "." : folder.c_str(), PartialFileOwner);

    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        const std::string candidate = (folder / TemporaryName(target, attempt)).string();
        // Held before it exists, so an interrupt at any moment leaves no file of that name.
        hv::files::hold_temporary(candidate.c_str());
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        error = errno;
        if (fd >= 0) {
            ::close(fd);
            temporary_ = candidate;
            return true;
        }
        hv::files::release_temporary(candidate.c_str());
    }
    *message = "cannot write image " + path_ + ": " + std::strerror(error);
    return false;
}

bool RenderOutputFile::commit(std::string* message) {
    if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
        *message = "cannot write image " + path_ + ": " + std::strerror(errno);
        return false;  // the destructor removes the temporary
    }
    hv::files::release_temporary(temporary_.c_str());
    temporary_.clear();
    return true;
}
