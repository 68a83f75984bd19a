/*
 * Command line words become an Arguments value in two passes: the first looks for a help word and
 * nothing else, the second reads the kind and the optional colour. parseColour splits the colour
 * at its commas and hands each piece to parseNumber, and an empty result from either travels up as
 * a refusal. The error text is set in parseArguments alone, so a direct caller of parseColour
 * learns only that the text was refused.
 */
#include "tools/colour_picker/picker_arguments.h"

#include <charconv>
#include <cmath>

namespace colour_picker {

namespace {

std::optional<float> parseNumber(const std::string& text) {
    float value = 0.0f;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // std::from_chars takes a minus sign but no plus, so a leading plus is stepped over.
    if (first != last && *first == '+') ++first;
    const auto [end, error] = std::from_chars(first, last, value);
    // A piece must be used up to its end, so "0.5x" fails, and an empty piece fails as well. The
    // finite test refuses "inf" and "nan", which from_chars parses.
    if (error != std::errc() || end != last || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

std::optional<math::vector3<float>> parseColour(const std::string& text) {
    float channels[3];
    std::size_t from = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t comma = text.find(',', from);
        if ((i < 2) != (comma != std::string::npos)) return std::nullopt;  // exactly two commas
        const auto value =
            parseNumber(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (!value) return std::nullopt;
        channels[i] = *value;
        // After the third piece `comma` is npos and this wraps to 0, which is harmless because the
        // loop ends there.
        from = comma + 1;
    }
    return math::vector3<float>{channels[0], channels[1], channels[2]};
}

std::optional<Arguments> parseArguments(const std::vector<std::string>& words, std::string& error) {
    Arguments arguments;
    for (const std::string& word : words) {
        if (word == "--help" || word == "-h") {
            arguments.help = true;
            return arguments;
        }
    }
    bool haveKind = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word == "-source" || word == "-target") {
            if (haveKind) {
                error = "give one of -source and -target";
                return std::nullopt;
            }
            haveKind = true;
            arguments.kind = word == "-source" ? pick_file::Kind::source : pick_file::Kind::target;
        } else if (word == "--colour" || word == "--color") {
            if (i + 1 >= words.size()) {
                error = word + " needs R,G,B";
                return std::nullopt;
            }
            // Taking the next word here keeps the loop from judging the colour as an argument of
            // its own.
            arguments.colour = parseColour(words[++i]);
            if (!arguments.colour) {
                error = "not a colour: " + words[i];
                return std::nullopt;
            }
        } else {
            error = "unknown argument: " + word;
            return std::nullopt;
        }
    }
    if (!haveKind) {
        error = "give -source or -target";
        return std::nullopt;
    }
    return arguments;
}

}  // namespace colour_picker
