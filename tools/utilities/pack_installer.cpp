/*
 * Installs one pack by way of a checked temporary copy. InstallPack looks at the source, reads it
 * whole into memory, writes it out beside the destination, verifies that copy and then commits it
 * under the final name. The first step that fails ends the install with its own exit code and a
 * message naming the profile or the path. Until the commit, a pack already at the destination is
 * left as it was.
 */
#include "tools/utilities/pack_installer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string_view>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

#include "camera_profiles/camera_pack_loader.h"
#include "resources/file_functions.h"
#include "resources/temporary_files.h"

namespace hvutilities {

namespace {

std::string profile_text(const CameraProfileInfo& record) {
    return "profile " + std::to_string(record.id) + " (" + record.model + " - " + record.profile_name + ", pack \"" +
           record.pack + "\")";
}

// One write may take fewer bytes than asked, so the loop goes on from what is done. A call
// interrupted by a signal is repeated; a result of 0 counts as failure, or the loop might never
// end.
bool write_all(int fd, const unsigned char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put = ::write(fd, data + done, size - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

}  // namespace

InstallResult InstallPack(const CameraProfileInfo& record, const std::string& sourceDir,
                          const std::string& profilesDir) {
    const std::string pack = record.pack;
    const std::string source = sourceDir + "/" + pack + "/" + pack + ".pack";
    const std::string folder = profilesDir + "/" + pack;
    const std::string destination = folder + "/" + pack + ".pack";

    struct stat st {};
    if (::stat(source.c_str(), &st) != 0)
        return {kPackMissing, "The pack of " + profile_text(record) + " is not in the pack source folder " + sourceDir +
                                  " (looked for " + source + ")."};
    // This check comes before the read because opening something like a named pipe could block.
    if (!S_ISREG(st.st_mode))
        return {kPackMissing, "The pack of " + profile_text(record) +
                                  " in the pack source folder is not a regular file: " + source + "."};
    char err[kFileMessageSize];
    unsigned char* bytes = nullptr;
    unsigned length = 0;
    if (ReadBytesFromFile(source.c_str(), &bytes, &length, err) != 0)
        return {kPackMissing, "The pack of " + profile_text(record) + " cannot be read: " + err};

    std::error_code error;
    // With an error code passed in, a failure to create the folder is reported through it; the
    // steps up to the descriptor check then do nothing, and fd is -1.
    std::filesystem::create_directories(folder, error);
    // What an install killed outright left in the pack's folder.
    if (!error)
        hv::files::remove_stale_temporaries(
            folder.c_str(), [](std::string_view name) { return hv::files::is_temporary_beside(name, ""); });
    char temporary[4096];
    const int fd = error ? -1 : hv::files::create_temporary_beside(destination.c_str(), temporary, sizeof temporary);
    if (fd < 0) {
        delete[] bytes;
        // Two failures meet here: the folder's error is shown if there is one, otherwise errno.
        return {kWriteFailed,
                "Cannot write into " + folder + ": " + (error ? error.message() : std::string(std::strerror(errno)))};
    }
    const bool written = write_all(fd, bytes, length);
    delete[] bytes;
    // The close stands first in the condition so that the descriptor is closed even after a failed
    // write. Its own result counts too, since some file systems report a write error only then.
    if (::close(fd) != 0 || !written) {
        hv::files::discard_temporary(temporary);
        return {kWriteFailed, "Cannot write " + destination + "."};
    }

    try {
        // Checking the copy rather than the source also catches damage done while copying. The
        // loader signals a bad pack by an exception, whose text goes into the message.
        camerapack::loader().verify(temporary);
    } catch (const std::exception& damage) {
        hv::files::discard_temporary(temporary);
        return {kPackDamaged,
                "The pack of " + profile_text(record) + " in the pack source folder is damaged: " + damage.what()};
    }
    if (hv::files::commit_temporary(temporary, destination.c_str()) != 0)
        return {kWriteFailed, "Cannot put " + destination + " in place: " + std::strerror(errno)};
    return {kInstalled,
            "Installed " + profile_text(record) + " from the local pack source folder into " + destination + "."};
}

}  // namespace hvutilities
