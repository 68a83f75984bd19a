// A command's standard output holds its results only (the effect's log goes to standard error),
// so it can be piped; a reader that goes away ends the command cleanly, with its teardown.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/command_line/command_line_suite.h"

namespace {

constexpr const char* kStartLine = "Huevista VEVE 1.220000\n";
constexpr const char* kTeardownLine = "Destroying global data structures\n";

using CommandOutput = hvtest::CommandLineSuite;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST_F(CommandOutput, StandardOutputHoldsTheResultsAndStandardErrorTheLog) {
    struct Case {
        std::vector<std::string> arguments;
        std::string firstLine;  // the whole first line of the results
        std::size_t lines;      // 0: a table of more than one line
    };
    const std::vector<Case> cases = {
        {{"cameras"}, "id\tMake/Model/Profile\trange\tpack", 0},
        {{"params"}, "id\tname\tkind\tdefault\trange", 0},
        {{"render", "--in", chart(), "--out", work.file("out.exr"), "--set", "Source Camera=12"},
         "Rendered " + chart(),
         1},
        {{"export-lut", "--size", "16"}, "Exported a 16-point LUT to " + desktop() + "/Huevista-LUT-", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        const hvtest::ProcessResult result = huevista(c.arguments);
        ASSERT_EQ(result.status, 0) << result.err;
        const std::vector<std::string> lines = Lines(result.out);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front().rfind(c.firstLine, 0), 0u) << result.out;
        if (c.lines != 0) {
            EXPECT_EQ(lines.size(), c.lines) << result.out;
        }
        EXPECT_EQ(result.out.find("Huevista VEVE"), std::string::npos) << result.out;
        EXPECT_EQ(result.out.find("Destroying"), std::string::npos) << result.out;
        EXPECT_EQ(result.err.rfind(kStartLine, 0), 0u) << result.err;
        EXPECT_NE(result.err.find(kTeardownLine), std::string::npos) << result.err;
    }
    // Every row of the camera table has its four columns.
    for (const std::string& row : Lines(huevista({"cameras"}).out))
        EXPECT_EQ(std::count(row.begin(), row.end(), '\t'), 3) << row;
}

TEST_F(CommandOutput, AReaderThatGoesAwayEndsTheCommandCleanly) {
    // The reader of the pipe is gone before the command writes a byte.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    const hvtest::ProcessResult gone = huevista({"cameras"}, {}, ends[1]);
    ::close(ends[1]);
    EXPECT_EQ(gone.status, 0) << gone.err;
    EXPECT_NE(gone.err.find(kTeardownLine), std::string::npos) << gone.err;
    EXPECT_EQ(commandMessages(gone.err), "");

    // As a user pipes it: head takes the first line and leaves.
    const hvtest::ProcessResult head = hvtest::RunCapturing(
        "/bin/bash", {"-c", "\"$0\" cameras | head -n 1; exit \"${PIPESTATUS[0]}\"", HUEVISTA_PATH},
        suiteSettings({{"XDG_DESKTOP_DIR", desktop()}}));
    EXPECT_EQ(head.status, 0) << head.err;
    EXPECT_EQ(head.out, "id\tMake/Model/Profile\trange\tpack\n");
    EXPECT_NE(head.err.find(kTeardownLine), std::string::npos) << head.err;
}

TEST_F(CommandOutput, AClosedStandardStreamTakesNothingMeantForAnother) {
    // Started with a standard stream closed ("2>&-"), the program finds /dev/null under its
    // number: no file it opens takes the number, so log lines stay out of the results and
    // messages out of the log files.
    const std::string rendered = work.file("closed.exr");
    const std::vector<std::string> render = {"render", "--in", chart(), "--out", rendered, "--set", "Source Camera=12"};
    const std::vector<std::string> refused = {"render",           "--in", chart(), "--out", rendered, "--set",
                                              "Source Camera=999"};
    struct Case {
        int closed;
        std::vector<std::string> arguments;
        int status;
        std::string results;  // how standard output begins; empty: it holds nothing
        std::string said;     // the command's own messages on standard error (when open)
    };
    const Case cases[] = {
        {0, render, 0, "Rendered " + chart(), ""},
        // Nobody receives the results: said, as for any output that cannot be written.
        {1, render, 1, "", "huevista: cannot write the results to standard output: Bad file descriptor\n"},
        {2, {"cameras"}, 0, "id\tMake/Model/Profile\trange\tpack\n", ""},
        {2, refused, 1, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.closed) + " closed, " + c.arguments.back());
        std::filesystem::remove_all(work.file("home") + "/Huevista/Logs");
        std::filesystem::remove(rendered);
        const hvtest::ProcessResult result = huevista(c.arguments, {}, -1, {c.closed});
        EXPECT_EQ(result.status, c.status) << result.err;
        if (c.results.empty())
            EXPECT_EQ(result.out, "");
        else
            EXPECT_EQ(result.out.rfind(c.results, 0), 0u) << result.out;
        EXPECT_EQ(result.out.find("Huevista VEVE"), std::string::npos) << result.out;
        if (c.closed != 2) {
            EXPECT_EQ(result.err.rfind(kStartLine, 0), 0u) << result.err;
            EXPECT_EQ(commandMessages(result.err), c.said);
        }
        EXPECT_EQ(std::filesystem::exists(rendered), c.arguments == render);
        // The run's log holds log lines only: no results, no command message.
        std::string logged;
        for (const auto& entry : std::filesystem::directory_iterator(work.file("home") + "/Huevista/Logs"))
            logged += hvtest::read_file(entry.path().string());
        EXPECT_EQ(logged.rfind(kStartLine, 0), 0u) << logged;
        for (const char* foreign : {"Rendered", "id\t", "huevista render:", "huevista:"})
            EXPECT_EQ(logged.find(foreign), std::string::npos) << foreign << " in " << logged;
    }
}

TEST_F(CommandOutput, ResultsThatCannotBeWrittenAreAFailure) {
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (full < 0) GTEST_SKIP() << "no /dev/full";
    const hvtest::ProcessResult result = huevista({"cameras"}, {}, full);
    ::close(full);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(commandMessages(result.err).find("huevista: cannot write the results to standard output: "),
              std::string::npos)
        << result.err;
}

}  // namespace
