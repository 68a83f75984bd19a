#pragma once
// What the sample-data tools' command lines share: a help word ("--help", "-h") anywhere asks for
// the usage and the help on standard output, status 0; a word a tool does not take, or a value it
// cannot use, is one line on standard error naming the tool and showing its usage, status 2.

#include <cstdio>
#include <string>
#include <vector>

namespace sampledata {

struct ToolCommandLine {
    const char* name;   // the program's name
    const char* usage;  // "usage: NAME ..."
    const char* help;   // what the help says after the usage
};

inline bool asks_for_help(const std::vector<std::string>& words) {
    for (const std::string& word : words)
        if (word == "--help" || word == "-h") return true;
    return false;
}

// Prints the usage and the help; answers status 0.
inline int show_help(const ToolCommandLine& tool) {
    std::printf("%s\n%s", tool.usage, tool.help);
    return 0;
}

// Prints "NAME: MESSAGE (USAGE)"; answers status 2.
inline int usage_failure(const ToolCommandLine& tool, const std::string& message) {
    std::fprintf(stderr, "%s: %s (%s)\n", tool.name, message.c_str(), tool.usage);
    return 2;
}

}  // namespace sampledata
