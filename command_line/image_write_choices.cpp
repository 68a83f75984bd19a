/*
 * Checks the two output options against tables of what each file extension can hold, and gives
 * back the accepted words or one message. The output path's extension, in lower case, picks the
 * table row; the data type is checked first, then the compression name, then the quality after its
 * colon. That order matters for JPEG compression, which looks at the data type already accepted
 * and fills in uint8 when there is none. The first refusal ends the check, and on success the
 * message is left untouched.
 */
#include "command_line/image_write_choices.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <vector>

namespace {

const std::vector<std::string> kDataTypes = {"uint8", "uint16", "half", "float"};

// What each format holds, by file extension: its data types of the -d choices and its compressions.
struct FormatChoices {
    std::vector<std::string> dataTypes;
    std::vector<std::string> compressions;
};

// Built at the first call and not changed after, so iterators into it stay valid between calls.
// The keys are lower case and include the dot, the form LowerExtension gives.
const std::map<std::string, FormatChoices>& ChoicesByExtension() {
    static const FormatChoices tiff = {{"uint8", "uint16", "float"}, {"none", "lzw", "zip", "packbits", "jpeg"}};
    static const FormatChoices exr = {{"half", "float"},
                                      {"none", "rle", "zip", "zips", "piz", "pxr24", "b44", "b44a", "dwaa", "dwab"}};
    static const FormatChoices jpeg = {{"uint8"}, {"jpeg"}};
    static const std::map<std::string, FormatChoices> byExtension = {
        {".tif", tiff},
        {".tiff", tiff},
        {".exr", exr},
        {".png", {{"uint8", "uint16"}, {"none", "zip"}}},
        {".dpx", {{"uint8", "uint16", "float"}, {"none"}}},
        {".jpg", jpeg},
        {".jpeg", jpeg},
    };
    return byExtension;
}

// The quality a compression takes after its name: zip's level, JPEG's quality, DWA's level.
struct QualityRange {
    double lowest = 0, highest = 0;  // highest 0: none taken
    bool whole = true;
    const char* says = "no quality";
};

// A name without a case here gets the default range, whose highest of 0 makes IsQuality refuse
// whatever follows the colon: "lzw:5" fails, and the message says it takes "no quality".
QualityRange QualityOf(const std::string& compression) {
    if (compression == "zip" || compression == "zips") return {1, 9, true, "a level of 1 to 9"};
    if (compression == "jpeg") return {1, 100, true, "a quality of 1 to 100"};
    // The lowest of 0 is an open end: IsQuality refuses 0 itself in such a range, so "0.5" passes
    // and "0" does not.
    if (compression == "dwaa" || compression == "dwab") return {0, 1e9, false, "a level above 0"};
    return {};
}

bool Offers(const std::vector<std::string>& words, const std::string& word) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

// `last` goes before the final word only: uint8, uint16 and float with " or " give "uint8, uint16
// or float".
std::string Joined(const std::vector<std::string>& words, const char* last = ", ") {
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i)
        text += (i == 0 ? "" : i + 1 == words.size() ? last : ", ") + words[i];
    return text;
}

// Whether `text` is a quality within the range: a decimal number ("45", or "4.5" where fractions
// are taken).
bool IsQuality(const std::string& text, const QualityRange& range) {
    if (range.highest == 0 || text.empty() || text.front() == '.' || text.back() == '.') return false;
    const auto dots = std::count(text.begin(), text.end(), '.');
    // The limit of 12 characters keeps the number within a double's range, so std::stod below does
    // not throw on a long run of digits.
    if (dots > (range.whole ? 0 : 1) || text.size() > 12) return false;
    // Digits and dots alone leave out signs, spaces, exponents and "nan", which std::stod would
    // take.
    if (!std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) || c == '.'; }))
        return false;
    const double value = std::stod(text);
    return value >= range.lowest && value <= range.highest && (range.lowest > 0 || value > 0);
}

std::string LowerExtension(const std::string& path) {
    // std::filesystem sees no extension in a name that is only a dot and a word, such as ".png",
    // so that output counts as an unknown format.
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
    const std::string extension = LowerExtension(outputPath);
    const auto format = ChoicesByExtension().find(extension);
    // An unknown extension is not refused by itself: a data type is then held to kDataTypes alone,
    // while a compression is turned down.
    const bool known = format != ChoicesByExtension().end();
    if (dataType) {
        if (!Offers(kDataTypes, *dataType)) {
            *message = "-d must be " + Joined(kDataTypes) + ", not \"" + *dataType + "\"";
            return std::nullopt;
        }
        if (known && !Offers(format->second.dataTypes, *dataType)) {
            *message = "-d " + *dataType + " cannot be written to " + extension + " files, which hold " +
                       Joined(format->second.dataTypes, " or ");
            return std::nullopt;
        }
        choices.dataType = *dataType;
    }
    if (compression) {
        if (!known) {
            *message = "--compression cannot be chosen for " +
                       (extension.empty() ? "files without an extension" : extension + " files");
            return std::nullopt;
        }
        const std::vector<std::string>& offered = format->second.compressions;
        // Without a colon, find gives npos and the name is the whole text. "zip:6" gives "zip" and
        // the quality "6" from position 4; "zip:" is longer than its name, so its empty quality is
        // refused.
        const std::string name = compression->substr(0, compression->find(':'));
        if (!Offers(offered, name)) {
            *message = "--compression for " + extension + " files must be " + Joined(offered) +
                       " (optionally NAME:QUALITY), not \"" + *compression + "\"";
            return std::nullopt;
        }
        const QualityRange quality = QualityOf(name);
        if (name.size() != compression->size() && !IsQuality(compression->substr(name.size() + 1), quality)) {
            *message = "--compression " + name + " for " + extension + " files takes " + quality.says + ", not \"" +
                       *compression + "\"";
            return std::nullopt;
        }
        // JPEG compresses 8-bit samples only: it writes uint8.
        if (name == "jpeg" && choices.dataType.empty()) choices.dataType = "uint8";
        // TIFF offers both float and jpeg, so each passes its own check; the pair is refused here.
        if (name == "jpeg" && choices.dataType != "uint8") {
            *message = "--compression jpeg holds uint8 samples only, not -d " + choices.dataType;
            return std::nullopt;
        }
        // Kept with its quality, as in "jpeg:90", not cut to the name.
        choices.compression = *compression;
    }
    return choices;
}
