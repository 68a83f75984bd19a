// huevista-sample-data --out DIR [--utility PATH]
// Writes a complete data folder under DIR/Huevista (DIR is the system support folder: run the
// effect with HUEVISTA_SUPPORT_DIR=DIR) and reads it back with the system's own readers.

#include <cstdio>
#include <string>
#include <vector>

#include "platform/system/standard_streams.h"
#include "tools/sample_data/data_folder.h"
#include "tools/sample_data/tool_command_line.h"

namespace {

// Both the help output and the usage failures take their text from here, so a new option needs a
// mention here as well as a branch in main's loop.
constexpr sampledata::ToolCommandLine kCommandLine = {
    "huevista-sample-data", "usage: huevista-sample-data --out DIR [--utility PATH]",
    "\n"
    "Writes a complete data folder to DIR/Huevista (camera list, camera packs, view LUTs, window\n"
    "images, the utility tool with its pack source folder, the companion colour picker and a test\n"
    "chart) and reads it back with the system's own readers. Run the effect with\n"
    "HUEVISTA_SUPPORT_DIR=DIR.\n"
    "\n"
    "  --out DIR       the folder to write Huevista into\n"
    "  --utility PATH  the utility tool to install (default: the one built with this program)\n"};

int usage_failure(const std::string& message) { return sampledata::usage_failure(kCommandLine, message); }

}  // namespace

int main(int argc, char** argv) {
    // Runs before anything is printed or opened; if it fails, the program ends with status 1 and
    // no message.
    if (!OpenClosedStandardStreams()) return 1;
    sampledata::DataFolderOptions options;
#ifdef HV_UTILITIES_BUILD_PATH
    // A build-time default, set before the arguments are read so that --utility can replace it.
    options.utility_tool = HV_UTILITIES_BUILD_PATH;
#endif
#ifdef HV_COMPANION_PICKER_BUILD_PATH
    options.companion_picker = HV_COMPANION_PICKER_BUILD_PATH;
#endif
    // All the words are looked at before any is parsed, so a request for help is answered even
    // when --out is absent.
    if (sampledata::asks_for_help(std::vector<std::string>(argv + 1, argv + argc)))
        return sampledata::show_help(kCommandLine);
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        // Guards the ++i in the branches below: with "--out" as the last word, i + 1 equals argc
        // and there is no value left to take. When an option is repeated, the last value wins.
        if ((word == "--out" || word == "--utility") && i + 1 == argc) return usage_failure(word + " needs a value");
        if (word == "--out") {
            options.support_folder = argv[++i];
        } else if (word == "--utility") {
            options.utility_tool = argv[++i];
        } else {
            return usage_failure("unknown argument: " + word);
        }
    }
    if (options.support_folder.empty()) return usage_failure("--out DIR is required");
    // An empty string means success; any other text is the reason for the failure, which goes to
    // stderr with exit status 1.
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
