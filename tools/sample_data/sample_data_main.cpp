// huevista-sample-data --out DIR [--utility PATH]
// Writes a complete data folder under DIR/Huevista (DIR is the system support folder: run the
// effect with HUEVISTA_SUPPORT_DIR=DIR) and reads it back with the system's own readers.

#include <cstdio>
#include <string>

#include "platform/system/standard_streams.h"
#include "tools/sample_data/data_folder.h"

int main(int argc, char** argv) {
    if (!OpenClosedStandardStreams()) return 1;
    sampledata::DataFolderOptions options;
#ifdef HV_UTILITIES_BUILD_PATH
    options.utility_tool = HV_UTILITIES_BUILD_PATH;
#endif
#ifdef HV_COMPANION_PICKER_BUILD_PATH
    options.companion_picker = HV_COMPANION_PICKER_BUILD_PATH;
#endif
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--out" && i + 1 < argc) {
            options.support_folder = argv[++i];
        } else if (word == "--utility" && i + 1 < argc) {
            options.utility_tool = argv[++i];
        } else {
            options.support_folder.clear();
            break;
        }
    }
    if (options.support_folder.empty()) {
        std::fprintf(stderr, "usage: huevista-sample-data --out DIR [--utility PATH]\n");
        return 2;
    }
    const std::string error = sampledata::make_data_folder(options);
    if (!error.empty()) {
        std::fprintf(stderr, "huevista-sample-data: %s\n", error.c_str());
        return 1;
    }
    std::printf("Sample data folder written and verified: %s/Huevista\n", options.support_folder.c_str());
    std::printf("Test chart: %s/Huevista/Samples/%s\n", options.support_folder.c_str(),
                sampledata::chart_file_name().c_str());
    return 0;
}
