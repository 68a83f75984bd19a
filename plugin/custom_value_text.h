#pragma once
// The text form of the custom parameters' values on the command line. A curve is a list of up to
// ten points "x,y" separated by spaces or ";", x strictly increasing in [0, 1]; the master and
// RGB curves (28 to 31) need at least two points with y in [0, 1], the hue, saturation and
// lightness curves (32 to 34) at least one with y in [-0.25, 0.25] (0 is neutral). The version
// parameters take no value.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/host/fx_custom_parameter_value.h"

// The value, or nullptr with a one-line message.
std::shared_ptr<const FxCustomParameterValue> ParseCustomValueText(std::uint32_t parameterID, std::string_view text,
                                                                   std::string* message);
