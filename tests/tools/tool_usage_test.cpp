// The project's tools on their own command lines: "--help" prints the tool's usage and what it
// does on standard output and ends with status 0, doing nothing else; a word the tool does not
// take, a value it cannot use or a missing one is a usage failure: status 2, nothing on standard
// output and one line on standard error naming the tool and showing its usage.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/command_line/huevista_process.h"
#include "tests/support/temp_dir.h"

namespace {

struct Tool {
    const char* name;  // as its usage names it
    const char* path;
    std::vector<std::vector<std::string>> wrong;  // command lines it refuses
};

std::vector<Tool> Tools() {
    std::vector<Tool> tools = {
        {"HVUtilities", HVUTILITIES_PATH, {{}, {"INSTALL", "12", "a camera"}, {"DOWNLOAD", "12"}}},
        {"huevista-sample-data", SAMPLE_DATA_PATH, {{}, {"--out"}, {"--out", "x", "--in", "y"}, {"help"}}},
        {"huevista-match-accuracy",
         MATCH_ACCURACY_PATH,
         {{"help"},
          {"--count", "abc"},
          {"--count", "-5"},
          {"--count", "0"},
          {"--count", "12x"},
          {"--count"},
          {"--seed", "-1"},
          {"--data"}}},
#ifdef BUNDLE_IMAGES_PATH
        {"huevista-bundle-images", BUNDLE_IMAGES_PATH, {{}, {"--out"}, {"--in", "x"}, {"--out", "x", "y"}}},
#endif
#ifdef COLOUR_PICKER_PATH
        {"Huevista", COLOUR_PICKER_PATH, {{}, {"-source", "--args"}, {"-source", "--colour", "red"}}},
#endif
    };
    return tools;
}

TEST(ToolUsage, HelpIsShownAndWrongWordsAreOneLineUsageFailures) {
    hvtest::TempDir dir;
    // Nothing that a tool run by mistake could write or read goes outside the test's folder.
    const std::map<std::string, std::string> settings = {{"HUEVISTA_SUPPORT_DIR", dir.file("support")},
                                                         {"HUEVISTA_PICK_DIR", dir.file("picks")},
                                                         {"QT_QPA_PLATFORM", "offscreen"}};
    for (const Tool& tool : Tools()) {
        SCOPED_TRACE(tool.name);
        const std::string usage = std::string("usage: ") + tool.name + " ";
        for (const char* help : {"--help", "-h"}) {
            const hvtest::ProcessResult shown = hvtest::RunCapturing(tool.path, {help}, settings);
            EXPECT_EQ(shown.status, 0) << help << ": " << shown.err;
            EXPECT_EQ(shown.out.rfind(usage, 0), 0u) << help << ": " << shown.out;
            EXPECT_GT(std::count(shown.out.begin(), shown.out.end(), '\n'), 2) << "says what the tool does";
            EXPECT_EQ(shown.err, "");
        }
        for (const std::vector<std::string>& words : tool.wrong) {
            SCOPED_TRACE(testing::PrintToString(words));
            const hvtest::ProcessResult refused = hvtest::RunCapturing(tool.path, words, settings);
            EXPECT_EQ(refused.status, 2);
            EXPECT_EQ(refused.out, "");
            EXPECT_EQ(refused.err.rfind(std::string(tool.name) + ": ", 0), 0u) << refused.err;
            EXPECT_NE(refused.err.find(usage), std::string::npos) << refused.err;
            EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("support")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("picks")));
}

// The accuracy table says in which unit its distances are, and takes a count it can use.
TEST(ToolUsage, TheAccuracyTableNamesItsUnits) {
    const hvtest::ProcessResult table = hvtest::RunCapturing(MATCH_ACCURACY_PATH, {"--count", "1", "--seed", "3"}, {});
    ASSERT_EQ(table.status, 0) << table.err;
    EXPECT_EQ(table.out.rfind("Distances in 10-bit code values", 0), 0u) << table.out;
    EXPECT_EQ(std::count(table.out.begin(), table.out.end(), '\n'), 2 + 56) << "a header and one row per pair";
}

}  // namespace
