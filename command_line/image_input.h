#pragma once
// An image the user names as a command's input, read through the image module. Whether the file
// can be read at all is found out first, so that the message says what happened ("Permission
// denied", "Is a directory") instead of what the image library makes of a file it cannot open.

#include <optional>
#include <string>

#include "command_line/image_files.h"

// The system's reason why `path` cannot be opened for reading, "not a regular file" for a pipe
// or a device; empty when it opens.
std::string UnreadableInputReason(const std::string& path);

// Reads the input image: "cannot read image PATH: REASON" when it cannot be opened, else what
// the module's read answers.
std::optional<ImageFile> ReadInputImage(ImageFiles& files, const std::string& path, HostPixelFormat format,
                                        std::string* message);
