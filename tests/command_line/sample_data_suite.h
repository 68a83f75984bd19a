#pragma once
// A test suite that runs the huevista program on one sample data folder of its own, a copy of the
// folder the build makes once with the sample-data maker (test-sample-data in the build folder),
// with logs (and anything else a test points there) in a folder of each test's own.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/command_line/huevista_process.h"
#include "tests/support/temp_dir.h"
#include "tools/sample_data/data_folder.h"

namespace hvtest {

// Fills folder with the sample data: a copy of the build's own sample data folder where the build
// has made it (making it takes several seconds, copying it a few milliseconds, and every test
// process of these suites needs one), else made by the maker here. "" when done, else why not.
inline std::string SampleDataInto(const std::filesystem::path& folder) {
    const std::filesystem::path made = std::filesystem::path(HUEVISTA_BINARY_DIR) / "test-sample-data";
    if (!std::filesystem::exists(made / "made")) return sampledata::make_data_folder({folder.string(), "", ""});
    std::error_code error;
    std::filesystem::copy(made / "Huevista", folder / "Huevista", std::filesystem::copy_options::recursive, error);
    return error ? "cannot copy the build's sample data: " + error.message() : "";
}

class SampleDataSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sample = new TempDir();
        made = SampleDataInto(sample->path());
    }
    static void TearDownTestSuite() {
        delete sample;
        sample = nullptr;
    }
    void SetUp() override { ASSERT_EQ(made, ""); }

    // The program's settings for this suite: the sample data folder and this test's log folder.
    std::map<std::string, std::string> suiteSettings(std::map<std::string, std::string> settings) const {
        settings.emplace("HUEVISTA_SUPPORT_DIR", sample->path().string());
        settings.emplace("XDG_DATA_HOME", work.file("home"));
        return settings;
    }
    std::string chart() const { return (sample->path() / "Huevista" / "Samples" / "TestChart_SL3C.exr").string(); }

    static inline TempDir* sample = nullptr;
    static inline std::string made;
    TempDir work;
};

}  // namespace hvtest
