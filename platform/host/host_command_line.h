#pragma once
// What the command line needs of the host: parameter assignments "NAME_OR_ID=VALUE" checked
// against the parameter's kind and limits and written as a user would in the inspector, and the
// table of parameters that tells a user their names, ids and ranges. Every failure is one line
// of text for standard error.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host/cm_time.h"
#include "platform/host/fx_host.h"

struct ParameterAssignment {
    std::string nameOrID;
    std::string value;
};

// Splits "NAME_OR_ID=VALUE" at the first "="; nullopt (and message) when there is no "=" or
// either side is empty.
std::optional<ParameterAssignment> ParseParameterAssignment(std::string_view text, std::string* message);

// Reads the value of a custom parameter from its text; nullptr (and message) when it cannot.
using CustomValueParser = std::function<std::shared_ptr<const FxCustomParameterValue>(
    const HostParameterInfo& parameter, std::string_view text, std::string* message)>;

// Finds the parameter by id (all digits) or by name (exactly, else ignoring case when that
// names one parameter); nullopt (and message) when there is none.
std::optional<HostParameterInfo> FindParameter(const FxHostInstance& instance, std::string_view nameOrID,
                                               std::string* message);

// Reads the value of an int or float slider, a toggle or a popup from its text, with the checks
// below; nullopt (and message) for a value that does not parse or lies outside the limits, and
// for custom parameters and push buttons.
std::optional<HostValue> ParseParameterValue(const HostParameterInfo& parameter, std::string_view text,
                                             std::string* message);

// Parses the value for the parameter's kind and writes it at time through the setting interface:
// ints and floats must parse whole and lie within the parameter's limits; toggles take
// 1/0/true/false/on/off/yes/no; popups an entry's number or its text; custom values go through
// customParser. Push buttons take no value. false (and message) on any failure.
bool ApplyParameterAssignment(FxHostInstance& instance, const ParameterAssignment& assignment, CMTime time,
                              const CustomValueParser& customParser, std::string* message);

// One line per parameter in creation order: id, name, kind, default and limits (popups: entries).
std::string FormatParameterTable(const FxHostInstance& instance);
