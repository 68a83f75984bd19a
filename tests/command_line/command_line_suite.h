#pragma once
// Tests of the huevista command line on the suite's sample data folder, with logs and the
// Desktop in each test's own folders. The test target defines HUEVISTA_PATH.

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/command_line/huevista_process.h"
#include "tests/command_line/sample_data_suite.h"

namespace hvtest {

class CommandLineSuite : public SampleDataSuite {
protected:
    // Runs huevista on the sample data folder, with logs and the Desktop in this test's folders;
    // standard output goes to `standardOutput` when one is given.
    ProcessResult huevista(const std::vector<std::string>& arguments, std::map<std::string, std::string> settings = {},
                           int standardOutput = -1, const std::vector<int>& closedDescriptors = {}) const {
        settings = suiteSettings(std::move(settings));
        settings.emplace("XDG_DESKTOP_DIR", desktop());
        return RunCapturing(HUEVISTA_PATH, arguments, settings, standardOutput, closedDescriptors);
    }
    std::string desktop() const { return work.file("Desktop"); }

    // What a command said on standard error, without the lines of the effect's log, which go
    // there too (and into the log files of this test).
    std::string commandMessages(const std::string& err) const {
        std::set<std::string> logged;
        std::error_code ec;
        for (std::filesystem::directory_iterator it(work.file("home") + "/Huevista/Logs", ec), end; !ec && it != end;
             it.increment(ec)) {
            std::istringstream log(read_file(it->path().string()));
            for (std::string line; std::getline(log, line);) logged.insert(line);
        }
        std::istringstream lines(err);
        std::string said;
        for (std::string line; std::getline(lines, line);)
            if (!logged.count(line)) said += line + "\n";
        return said;
    }
};

}  // namespace hvtest
