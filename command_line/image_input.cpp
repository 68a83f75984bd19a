#include "command_line/image_input.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "resources/file_functions.h"

std::string UnreadableInputReason(const std::string& path) {
    const int fd = hv::files::open_regular_file(path.c_str());
    if (fd >= 0) {
        ::close(fd);
        return {};
    }
    // A pipe or a device under the name (EINVAL) is no image file; the other causes are the system's.
    return errno == EINVAL ? "not a regular file" : std::strerror(errno);
}

std::optional<ImageFile> ReadInputImage(ImageFiles& files, const std::string& path, HostPixelFormat format,
                                        std::string* message) {
    if (const std::string reason = UnreadableInputReason(path); !reason.empty()) {
        *message = "cannot read image " + path + ": " + reason;
        return std::nullopt;
    }
    return files.read(path, format, message);
}
