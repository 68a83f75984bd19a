/*
 * Turns text such as "Size=3" into a typed parameter write, and lists an instance's parameters as
 * lines of tab-separated fields. ParseParameterAssignment splits the text;
 * ApplyParameterAssignment then finds the parameter, parses the value for its kind and writes it
 * through the setting interface obtained from the instance's API manager. Custom values are parsed
 * by a function the caller supplies. Failures return false or nullopt and put their text into the
 * message, which may be null. Nothing is kept between calls.
 */
#include "platform/host/host_command_line.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "platform/host/fx_parameter_apis.h"

namespace {

std::string Quoted(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted.push_back('"');
    quoted.append(text);
    quoted.push_back('"');
    return quoted;
}

// Works byte by byte. The lambda takes unsigned char because tolower is undefined for negative
// values, which a plain char can hold for bytes above 127.
std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

// %g keeps six significant digits, so 1000000 appears as 1e+06 and 0.1234567 as 0.123457. This is
// for display only; range checks use the full values.
std::string Number(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The parameter's name for messages; the id where it has no name.
std::string Label(const HostParameterInfo& parameter) {
    return parameter.name.empty() ? "parameter " + std::to_string(parameter.parameterID) : Quoted(parameter.name);
}

// Succeeds only if the number takes up the whole text. from_chars ignores the locale and skips
// neither leading white space nor a plus sign, so "12" parses while " 12", "+12" and "12px" give
// false, as does a number too large for T.
template <class T>
bool ParseWhole(std::string_view text, T* value) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, *value);
    return result.ec == std::errc() && result.ptr == end;
}

// Accepts the words in any letter case. Text that matches neither list gives false and leaves
// *value alone.
bool ParseToggle(std::string_view text, bool* value) {
    const std::string lower = Lower(text);
    for (const char* on : {"1", "true", "on", "yes"}) {
        if (lower == on) return (*value = true), true;
    }
    for (const char* off : {"0", "false", "off", "no"}) {
        if (lower == off) return (*value = false), true;
    }
    return false;
}

const char* KindName(HostParameterKind kind) {
    switch (kind) {
        case HostParameterKind::Custom: return "custom";
        case HostParameterKind::PushButton: return "button";
        case HostParameterKind::PopupMenu: return "menu";
        case HostParameterKind::IntSlider: return "int";
        case HostParameterKind::Toggle: return "toggle";
        case HostParameterKind::FloatSlider: return "float";
    }
    return "?";
}

// Widens an int or double for printing; an empty value or any other alternative counts as 0.
double NumericValue(const std::optional<HostValue>& value) {
    if (!value) return 0;
    if (const int* i = std::get_if<int>(&*value)) return *i;
    if (const double* d = std::get_if<double>(&*value)) return *d;
    return 0;
}

// Always returns false, so a bool function can set the message and leave in one statement.
// Functions that return an optional call it and then return nullopt themselves.
bool Fail(std::string* message, std::string text) {
    if (message) *message = std::move(text);
    return false;
}

}  // namespace

std::optional<ParameterAssignment> ParseParameterAssignment(std::string_view text, std::string* message) {
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos || equals == 0 || equals + 1 == text.size()) {
        Fail(message, "expected NAME_OR_ID=VALUE, got " + Quoted(text));
        return std::nullopt;
    }
    // Later equals signs stay in the value: "Title=a=b" gives the name "Title" and the value
    // "a=b". White space is kept on both sides.
    return ParameterAssignment{std::string(text.substr(0, equals)), std::string(text.substr(equals + 1))};
}

std::optional<HostParameterInfo> FindParameter(const FxHostInstance& instance, std::string_view nameOrID,
                                               std::string* message) {
    std::uint32_t id = 0;
    // Text made only of digits is an id and never falls back to a name, so a parameter named "12"
    // can be reached only by its id. The empty test is needed because all_of is true for an empty
    // range.
    if (!nameOrID.empty() &&
        std::all_of(nameOrID.begin(), nameOrID.end(), [](unsigned char c) { return std::isdigit(c); })) {
        if (ParseWhole(nameOrID, &id)) {
            if (auto found = instance.parameter(id)) return found;
        }
        // Also reached when the digits do not fit 32 bits, such as 4294967296, because ParseWhole
        // fails on overflow.
        Fail(message, "no parameter has the id " + std::string(nameOrID));
        return std::nullopt;
    }
    if (auto found = instance.parameterNamed(nameOrID)) return found;
    // Without an exact match, names are compared ignoring case and the matches counted. If "size"
    // fits both "Size" and "SIZE" the count is 2, and the name is reported as unknown instead of
    // one being picked.
    std::optional<HostParameterInfo> match;
    int matches = 0;
    const std::string wanted = Lower(nameOrID);
    for (const HostParameterInfo& parameter : instance.parameters()) {
        if (!parameter.name.empty() && Lower(parameter.name) == wanted) {
            match = parameter;
            ++matches;
        }
    }
    if (matches == 1) return match;
    Fail(message, "unknown parameter " + Quoted(nameOrID));
    return std::nullopt;
}

std::optional<HostValue> ParseParameterValue(const HostParameterInfo& parameter, std::string_view text,
                                             std::string* message) {
    const std::string outOfRange = Label(parameter) + " must be between " + Number(parameter.parameterMin) + " and " +
                                   Number(parameter.parameterMax) + " (got " + std::string(text) + ")";
    const auto fail = [message](std::string why) -> std::optional<HostValue> {
        Fail(message, std::move(why));
        return std::nullopt;
    };
    switch (parameter.kind) {
        case HostParameterKind::IntSlider: {
            int value = 0;
            if (!ParseWhole(text, &value)) return fail(Label(parameter) + " takes a whole number, not " + Quoted(text));
            // The int is compared as a double with inclusive limits, so both end values are
            // accepted.
            if (value < parameter.parameterMin || value > parameter.parameterMax) return fail(outOfRange);
            return HostValue{value};
        }
        case HostParameterKind::FloatSlider: {
            double value = 0;
            // from_chars also reads "inf" and "nan" as doubles. NaN has to be stopped here,
            // because both range comparisons below are false for it and would let it pass.
            if (!ParseWhole(text, &value) || !std::isfinite(value))
                return fail(Label(parameter) + " takes a number, not " + Quoted(text));
            if (value < parameter.parameterMin || value > parameter.parameterMax) return fail(outOfRange);
            return HostValue{value};
        }
        case HostParameterKind::Toggle: {
            bool value = false;
            if (!ParseToggle(text, &value)) return fail(Label(parameter) + " takes on or off, not " + Quoted(text));
            return HostValue{value};
        }
        case HostParameterKind::PopupMenu: {
            int entry = -1;
            if (!ParseWhole(text, &entry)) {
                const auto& entries = parameter.menuEntries;
                // When several entries differ only in letter case, the first one wins.
                const auto found = std::find_if(entries.begin(), entries.end(),
                                                [&](const std::string& e) { return Lower(e) == Lower(text); });
                if (found != entries.end()) entry = static_cast<int>(found - entries.begin());
            }
            if (entry < 0 || entry >= static_cast<int>(parameter.menuEntries.size()))
                return fail(Label(parameter) + " has no entry " + Quoted(text));
            return HostValue{entry};
        }
        case HostParameterKind::Custom: return fail(Label(parameter) + " is a custom value and takes no text");
        case HostParameterKind::PushButton: return fail(Label(parameter) + " is a button and takes no value");
    }
    return fail(Label(parameter) + " cannot be set");
}

bool ApplyParameterAssignment(FxHostInstance& instance, const ParameterAssignment& assignment, CMTime time,
                              const CustomValueParser& customParser, std::string* message) {
    const std::optional<HostParameterInfo> parameter = FindParameter(instance, assignment.nameOrID, message);
    if (!parameter) return false;
    // Null when the host reports this interface as missing, so it is tested before use.
    auto* setting = instance.apiManager()->apiForProtocol<FxParameterSettingAPI_v5>();
    if (setting == nullptr) return Fail(message, "the host has no parameter setting interface");
    const std::string& text = assignment.value;
    const std::uint32_t id = parameter->parameterID;
    bool written = false;
    if (parameter->kind == HostParameterKind::Custom) {
        if (!customParser) return Fail(message, Label(*parameter) + " cannot be set from the command line");
        // The parser writes its reason to a separate string so that the parameter's label can be
        // put in front of it.
        std::string why;
        const auto value = customParser(*parameter, text, &why);
        if (!value) return Fail(message, Label(*parameter) + ": " + why);
        written = setting->setCustomParameterValue(value, id, time);
    } else {
        const std::optional<HostValue> value = ParseParameterValue(*parameter, text, message);
        if (!value) return false;
        // The value holds exactly one alternative, so just one of these three tests calls a
        // setter. Popup menus arrive as an int and go through setIntValue like int sliders.
        if (const int* number = std::get_if<int>(&*value)) written = setting->setIntValue(*number, id, time);
        if (const double* number = std::get_if<double>(&*value)) written = setting->setFloatValue(*number, id, time);
        if (const bool* on = std::get_if<bool>(&*value)) written = setting->setBoolValue(*on, id, time);
    }
    if (!written) return Fail(message, "the host refused the value " + Quoted(text) + " for " + Label(*parameter));
    return true;
}

std::string FormatParameterTable(const FxHostInstance& instance) {
    std::ostringstream table;
    for (const HostParameterInfo& parameter : instance.parameters()) {
        table << parameter.parameterID << "\t" << (parameter.name.empty() ? "(no name)" : parameter.name) << "\t"
              << KindName(parameter.kind);
        // The "default" column is the value at time zero, so it shows the creation defaults only
        // while no write has changed them.
        const auto value = instance.valueAt(parameter.parameterID, CMTimeMake(0, 1));
        switch (parameter.kind) {
            case HostParameterKind::IntSlider:
            case HostParameterKind::FloatSlider:
                table << "\tdefault " << Number(NumericValue(value)) << "\trange " << Number(parameter.parameterMin)
                      << " .. " << Number(parameter.parameterMax);
                break;
            case HostParameterKind::Toggle:
                // The alternative is tested before std::get, which throws on a mismatch. A missing
                // value prints as "off".
                table << "\tdefault " << (value && std::get_if<bool>(&*value) && std::get<bool>(*value) ? "on" : "off");
                break;
            case HostParameterKind::PopupMenu:
                table << "\tentries";
                for (std::size_t i = 0; i < parameter.menuEntries.size(); ++i) {
                    // Two entries A and B print as: entries 0 "A", 1 "B". The numbers are the ones
                    // ParseParameterValue accepts.
                    table << (i ? ", " : " ") << i << " " << Quoted(parameter.menuEntries[i]);
                }
                break;
            case HostParameterKind::Custom:
            case HostParameterKind::PushButton: break;
        }
        table << "\n";
    }
    return table.str();
}
