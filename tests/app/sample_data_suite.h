#pragma once
// A test suite that runs the huevista program on one sample data folder, made once for the suite,
// with logs (and anything else a test points there) in a folder of each test's own.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/app/huevista_process.h"
#include "tests/support/temp_dir.h"
#include "tools/sample_data/data_folder.h"

namespace hvtest {

class SampleDataSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sample = new TempDir();
        made = sampledata::make_data_folder({sample->path().string(), "", ""});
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
