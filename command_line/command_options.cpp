/*
 * Turns a command's words into a map from option name to the values given for it, and reads whole
 * numbers out of such values. The parse walks the words once from left to right and stops at the
 * first fault, leaving its text in the caller's message. Callers then query the result by name,
 * without dashes; an absent option gives nullopt or an empty list.
 */
#include "command_line/command_options.h"

#include <cerrno>
#include <cstdlib>

std::optional<std::string> ParsedOptions::value(const std::string& name) const {
    const auto found = values.find(name);
    if (found == values.end() || found->second.empty()) return std::nullopt;
    return found->second.front();
}

std::vector<std::string> ParsedOptions::all(const std::string& name) const {
    const auto found = values.find(name);
    return found == values.end() ? std::vector<std::string>{} : found->second;
}

std::string OptionWord(const std::string& name) { return (name.size() == 1 ? "-" : "--") + name; }

std::optional<ParsedOptions> ParseCommandOptions(const std::vector<std::string>& arguments,
                                                 const std::vector<CommandOption>& options, std::string* message) {
    ParsedOptions parsed;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        if (word == "--help" || word == "-h") {
            parsed.help = true;
            continue;
        }
        // A lone "--" is neither form: its second dash fails the letter test and its length the
        // other, so it is an unexpected argument. "-d=5" is refused too, since a letter option is
        // exactly two characters.
        const bool letter = word.size() == 2 && word[0] == '-' && word[1] != '-';
        if (!letter && (word.size() < 3 || word.compare(0, 2, "--") != 0)) {
            *message = "unexpected argument \"" + word + "\"";
            return std::nullopt;
        }
        std::string name = word.substr(letter ? 1 : 2);
        std::optional<std::string> inlineValue;
        // Only the first equals sign splits: "--set=3=12" gives the name "set" and the value
        // "3=12", and "--out=" gives an empty value, not a missing one.
        if (const auto equals = name.find('='); equals != std::string::npos) {
            inlineValue = name.substr(equals + 1);
            name.resize(equals);
        }
        const CommandOption* option = nullptr;
        for (const CommandOption& candidate : options)
            if (candidate.name == name) option = &candidate;
        if (option == nullptr) {
            *message = "unknown option " + OptionWord(name);
            return std::nullopt;
        }
        if (!option->repeatable && parsed.has(name)) {
            *message = OptionWord(name) + " is given more than once";
            return std::nullopt;
        }
        if (!option->takesValue) {
            if (inlineValue) {
                *message = OptionWord(name) + " takes no value";
                return std::nullopt;
            }
            parsed.values[name].push_back("");
            continue;
        }
        if (!inlineValue) {
            if (i + 1 >= arguments.size()) {
                *message = OptionWord(name) + " needs a value";
                return std::nullopt;
            }
            // The next word is taken whatever it looks like, so a value may begin with a dash;
            // advancing i keeps it from being read as an option.
            inlineValue = arguments[++i];
        }
        parsed.values[name].push_back(*inlineValue);
    }
    return parsed;
}

std::optional<int> ParseIntegerOption(const std::string& option, const std::string& text, int minimum, int maximum,
                                      std::string* message) {
    const auto outOfRange = [&] {
        *message = "--" + option + " must be a whole number from " + std::to_string(minimum) + " to " +
                   std::to_string(maximum) + ", not \"" + text + "\"";
        return std::nullopt;
    };
    // strtol alone would skip leading spaces, so the characters are tested first. A misplaced sign
    // passes here but fails the end check below: "12-3" stops at the "-".
    if (text.empty() || text.find_first_not_of("+-0123456789") != std::string::npos) return outOfRange();
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || end == nullptr || *end != '\0' || value < minimum || value > maximum) return outOfRange();
    return static_cast<int>(value);
}
