#include "command_line/image_write_choices.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <vector>

namespace {

const std::vector<std::string> kDataTypes = {"uint8", "uint16", "half", "float"};

// The compressions each format offers, by file extension.
const std::map<std::string, std::vector<std::string>>& CompressionsByExtension() {
    static const std::vector<std::string> tiff = {"none", "lzw", "zip", "packbits", "jpeg", "ccittrle"};
    static const std::vector<std::string> exr = {"none",  "rle", "zip",  "zips", "piz",
                                                 "pxr24", "b44", "b44a", "dwaa", "dwab"};
    static const std::map<std::string, std::vector<std::string>> byExtension = {
        {".tif", tiff},     {".tiff", tiff},    {".exr", exr},       {".png", {"none", "zip"}},
        {".dpx", {"none"}}, {".jpg", {"jpeg"}}, {".jpeg", {"jpeg"}},
    };
    return byExtension;
}

std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) text += (text.empty() ? "" : ", ") + word;
    return text;
}

// A quality after the name: a non-negative decimal number, as "45" or "4.5".
bool IsQuality(const std::string& text) {
    if (text.empty() || text.front() == '.' || text.back() == '.') return false;
    if (std::count(text.begin(), text.end(), '.') > 1) return false;
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) || c == '.'; });
}

std::string LowerExtension(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

}  // namespace

std::optional<ImageWriteChoices> ParseImageWriteChoices(const std::optional<std::string>& dataType,
                                                        const std::optional<std::string>& compression,
                                                        const std::string& outputPath, std::string* message) {
    ImageWriteChoices choices;
    if (dataType) {
        if (std::find(kDataTypes.begin(), kDataTypes.end(), *dataType) == kDataTypes.end()) {
            *message = "-d must be " + Joined(kDataTypes) + ", not \"" + *dataType + "\"";
            return std::nullopt;
        }
        choices.dataType = *dataType;
    }
    if (compression) {
        const std::string extension = LowerExtension(outputPath);
        const auto offered = CompressionsByExtension().find(extension);
        if (offered == CompressionsByExtension().end()) {
            *message = "--compression cannot be chosen for " +
                       (extension.empty() ? "files without an extension" : extension + " files");
            return std::nullopt;
        }
        const std::string name = compression->substr(0, compression->find(':'));
        const bool qualityOk = name.size() == compression->size() || IsQuality(compression->substr(name.size() + 1));
        if (!qualityOk || std::find(offered->second.begin(), offered->second.end(), name) == offered->second.end()) {
            *message = "--compression for " + extension + " files must be " + Joined(offered->second) +
                       " (optionally NAME:QUALITY), not \"" + *compression + "\"";
            return std::nullopt;
        }
        choices.compression = *compression;
    }
    return choices;
}
