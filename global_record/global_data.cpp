/*
 * Builds the record's folder and file paths under the system support folder. Each path goes into a
 * fixed-size field, and one that does not fit is left empty rather than cut short.
 */
#include "global_record/global_data.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/system/paths.h"

namespace {

// Formats into a path field; false (and the field emptied) when the text does not fit.
template <typename... Args>
bool writePath(char (&field)[kGlobalPathSize], const char* format, Args... args) {
    const int length = std::snprintf(field, kGlobalPathSize, format, args...);
    // snprintf returns the length the full text needs without its NUL, so a length equal to
    // kGlobalPathSize is already too long.
    if (length < 0 || static_cast<std::size_t>(length) >= kGlobalPathSize) {
        field[0] = '\0';
        return false;
    }
    return true;
}

}  // namespace

bool WriteDataFolderPaths(GlobalData* record) {
    const std::string support = SystemSupportFolder();
    const char* root = support.c_str();
    const char* product = "Huevista";
    bool ok = true;
    // The &= does not short-circuit, so the remaining paths are still written after one fails.
    ok &= writePath(record->profilesDir, "%s/%s/%s", root, product, "HVProfiles");
    ok &= writePath(record->viewLutDir, "%s/%s/%s/%s", root, product, "Resources", "ViewLUTs");
    ok &= writePath(record->resourcesDir, "%s/%s/%s", root, product, "Resources");
    ok &= writePath(record->companionAppPath, "%s/%s/%s", root, product, "Huevista.app");
    ok &= writePath(record->utilityToolPath, "%s/%s/%s", root, product, "HVUtilities.app/Contents/MacOS/HVUtilities");
    return ok;
}
