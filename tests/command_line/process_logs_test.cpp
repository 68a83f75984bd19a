// Several huevista processes started together, each logging and rotating into one log folder:
// every process's lines arrive whole, and the earlier runs' logs are folded exactly once.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "global_record/log_rotation.h"
#include "tests/command_line/sample_data_suite.h"

namespace fs = std::filesystem;

namespace {

constexpr int kProcesses = 8;

class ProcessLogs : public hvtest::SampleDataSuite {
protected:
    std::string logFolder() const { return work.file("home") + "/Huevista/Logs/"; }

    // Starts `kProcesses` runs of `huevista params` at once, just after a second begins, so that
    // most of them share one start second (and so one run log name); waits for all of them.
    void runTogether() {
        const auto now = std::chrono::system_clock::now();
        const auto nextSecond = std::chrono::ceil<std::chrono::seconds>(now) + std::chrono::milliseconds(20);
        std::this_thread::sleep_until(nextSecond);
        std::vector<std::thread> runs;
        std::vector<hvtest::ProcessResult> results(kProcesses);
        for (int i = 0; i < kProcesses; ++i)
            runs.emplace_back(
                [&, i] { results[i] = hvtest::RunCapturing(HUEVISTA_PATH, {"params"}, suiteSettings({})); });
        for (std::thread& run : runs) run.join();
        for (const hvtest::ProcessResult& result : results) ASSERT_EQ(result.status, 0) << result.err;
    }

    // Every line of the files whose names match `pattern`, in name order.
    std::vector<std::string> linesOf(const std::regex& pattern) const {
        std::vector<std::string> paths;
        for (const auto& entry : fs::directory_iterator(logFolder()))
            if (std::regex_match(entry.path().filename().string(), pattern)) paths.push_back(entry.path().string());
        std::sort(paths.begin(), paths.end());
        std::vector<std::string> lines;
        for (const std::string& path : paths) {
            std::istringstream text(hvtest::read_file(path));
            for (std::string line; std::getline(text, line);) lines.push_back(line);
        }
        return lines;
    }

    // The name of every run log, whenever it started.
    const std::regex runLogName{std::string(kLogPrefix) + R"(\d{4}(-\d{2}){5}\.txt)"};

    // A run log name of an earlier run, `secondsAgo` before now (local time).
    std::string earlierRunLog(long secondsAgo) const {
        const std::time_t then = std::time(nullptr) - secondsAgo;
        std::tm fields{};
        localtime_r(&then, &fields);
        return logFolder() + RunLogFileName(fields);
    }
};

TEST_F(ProcessLogs, ProcessesStartedTogetherKeepEveryLineWhole) {
    fs::create_directories(logFolder());
    runTogether();

    std::map<std::string, int> counts;
    for (const std::string& line : linesOf(runLogName)) ++counts[line];
    // Each process logs its start and its teardown; nothing else, nothing torn, nothing lost.
    const std::map<std::string, int> expected{{"Huevista VEVE 1.220000", kProcesses},
                                              {"Destroying global data structures", kProcesses}};
    EXPECT_EQ(counts, expected);
}

TEST_F(ProcessLogs, ConcurrentRotationsFoldEachEarlierRunOnce) {
    fs::create_directories(logFolder());
    // A numbered log already holding lines, and four earlier runs' logs of many lines each.
    const std::string numbered = logFolder() + std::string(kLogPrefix) + "01.txt";
    hvtest::write_file(numbered, "numbered line\n");
    std::vector<std::string> runLogs, texts;
    for (int run = 0; run < 4; ++run) {
        runLogs.push_back(earlierRunLog(3600 - run));
        std::string text;
        for (int line = 0; line < 120000; ++line)
            text += "run " + std::to_string(run) + " line " + std::to_string(line) + "\n";
        hvtest::write_file(runLogs.back(), text);
        texts.push_back(text);
    }

    runTogether();

    // The earlier runs that are gone were folded, oldest first, each exactly once and whole; one
    // still there is untouched.
    std::string expected = "numbered line\n";
    int folded = 0;
    for (int run = 0; run < 4; ++run) {
        if (fs::exists(runLogs[run])) {
            EXPECT_EQ(hvtest::read_file(runLogs[run]), texts[run]) << run;
            continue;
        }
        ++folded;
        expected += fs::path(runLogs[run]).filename().string() + "\n" + texts[run];
    }
    const std::string text = hvtest::read_file(numbered);
    EXPECT_EQ(text.size(), expected.size()) << folded << " runs folded";
    EXPECT_TRUE(text == expected) << "the numbered log holds torn, doubled or missing lines";
    EXPECT_FALSE(fs::exists(logFolder() + std::string(kLogPrefix) + "02.txt"));

    // Processes that all started in one second share one run log, and the first of them to take
    // the folder's lock folds every earlier run. (One that started a second later sees that shared
    // log as a run less than a minute old and leaves the folding to a later run, and so does
    // every process that lists the folder after it.)
    int ownRunLogs = 0;
    for (const auto& entry : fs::directory_iterator(logFolder())) {
        const std::string name = entry.path().filename().string();
        const auto earlier = [&](const std::string& path) { return fs::path(path).filename() == name; };
        if (std::regex_match(name, runLogName) && std::none_of(runLogs.begin(), runLogs.end(), earlier)) ++ownRunLogs;
    }
    if (ownRunLogs == 1) {
        EXPECT_EQ(folded, 4) << "the processes folded no earlier run";
    }
}

}  // namespace
