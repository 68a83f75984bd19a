/*
 * Keeps an output file under a temporary name beside its target, and renames it over the target
 * once the content is complete. makeTemporary clears leftovers, creates an empty file and notes
 * its name in temporary_; commit, which needs that name, renames the file and clears it. The
 * destructor discards whatever name is still set.
 */
#include "app/render_output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <regex>

#include "resources/temporary_files.h"

namespace {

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
    // Matches the names TemporaryName builds: ".shot.partial-812-3.png" gives 812, the process ID,
    // as its first group.
    static const std::regex ourTemporaries("\\..+\\.partial-([0-9]+)(?:-[0-9]+)?(?:\\.[^.]+)?");
    hv::files::remove_stale_temporaries(folder.empty() ? "." : folder.c_str(), ourTemporaries);

    int error = EEXIST;
    // Only a name already taken leads to another attempt, at most 100 in all; any other error ends
    // the loop.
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
        // The name was not created here, so it must not stay held for removal.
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
