#pragma once
// The options of one command of the program's command line: "--name VALUE" or "--name=VALUE" for
// options with a value, "--name" for flags; one-letter options as "-n VALUE"; "--help" everywhere.
// Every fault is one line of text.

#include <map>
#include <optional>
#include <string>
#include <vector>

struct CommandOption {
    std::string name;        // without the leading "--" (or "-" for one letter)
    bool takesValue = true;  // false: a flag
    bool repeatable = false;
};

struct ParsedOptions {
    bool help = false;
    std::map<std::string, std::vector<std::string>> values;  // flags hold one empty value

    bool has(const std::string& name) const { return values.count(name) != 0; }
    // The value of a non-repeatable option, or nullopt when it was not given.
    std::optional<std::string> value(const std::string& name) const;
    // Every value of a repeatable option, in command-line order.
    std::vector<std::string> all(const std::string& name) const;
};

// How the option is written on the command line: "-d" for one letter, else "--name".
std::string OptionWord(const std::string& name);

// Parses `arguments` (the words after the command's name) against `options`. nullopt (and
// message) for an unknown option, a missing or unexpected value, a repeated single option or a
// word that is not an option.
std::optional<ParsedOptions> ParseCommandOptions(const std::vector<std::string>& arguments,
                                                 const std::vector<CommandOption>& options, std::string* message);

// A whole decimal integer within [minimum, maximum]; nullopt (and message naming the option)
// otherwise.
std::optional<int> ParseIntegerOption(const std::string& option, const std::string& text, int minimum, int maximum,
                                      std::string* message);
