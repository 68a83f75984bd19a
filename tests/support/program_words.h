#pragma once
// The argument and environment vectors that a test hands to a program it starts (no shell): the
// test's own environment with extra settings (an empty value removes the variable), and in
// sanitizer runs the program's leak check at exit turned off: LeakSanitizer's stop-the-world now
// and then crashes or hangs while the program's thread pools wind down at exit. The program's
// leaks are still checked by the tests that run its code in-process.

#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace hvtest {

class ProgramWords {
public:
    ProgramWords(const std::string& program, const std::vector<std::string>& arguments,
                 const std::map<std::string, std::string>& settings) {
        std::map<std::string, std::string> environment;
        for (char** entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            const auto equals = text.find('=');
            if (equals != std::string::npos) environment[text.substr(0, equals)] = text.substr(equals + 1);
        }
        for (const auto& [name, value] : settings) {
            if (value.empty())
                environment.erase(name);
            else
                environment[name] = value;
        }
        if (const auto asan = environment.find("ASAN_OPTIONS"); asan != environment.end())
            asan->second += ":detect_leaks=0";
        for (const auto& [name, value] : environment) envTexts_.push_back(name + "=" + value);
        argTexts_.push_back(program);
        argTexts_.insert(argTexts_.end(), arguments.begin(), arguments.end());
        for (auto& text : envTexts_) envp_.push_back(text.data());
        for (auto& text : argTexts_) argv_.push_back(text.data());
        envp_.push_back(nullptr);
        argv_.push_back(nullptr);
    }
    ProgramWords(const ProgramWords&) = delete;
    ProgramWords& operator=(const ProgramWords&) = delete;

    char** argv() { return argv_.data(); }
    char** envp() { return envp_.data(); }

private:
    std::vector<std::string> envTexts_, argTexts_;
    std::vector<char*> envp_, argv_;
};

}  // namespace hvtest
