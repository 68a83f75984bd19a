#pragma once
// The render's choices of how its output is written: "-d TYPE" (the data type) and
// "--compression NAME[:QUALITY]", checked against the output's format before any work is done: a
// data type, compression or quality the format does not hold is refused, never replaced.

#include <optional>
#include <string>

#include "command_line/image_files.h"

// The choices, or nullopt and a one-line message naming the option and what it accepts.
std::optional<ImageWriteChoices> ParseImageWriteChoices(const std::optional<std::string>& dataType,
                                                        const std::optional<std::string>& compression,
                                                        const std::string& outputPath, std::string* message);
