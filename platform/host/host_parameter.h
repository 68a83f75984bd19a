#pragma once
// One parameter of an effect instance as the host keeps it: what the plug-in created (kind,
// name, default, limits, flags, menu entries) and its value over time. A parameter that is not
// animated has one value for every time; an animated one has keyframes, between which ints,
// bools and popups step, floats interpolate linearly and custom values interpolate through their
// own method. Not thread-safe: the owning parameter set locks.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/host/cm_time.h"
#include "platform/host/fx_custom_parameter_value.h"

enum class HostParameterKind { Custom, PushButton, PopupMenu, IntSlider, Toggle, FloatSlider };

// A custom value as the host stores it: its coded form, and the object decoded from it once, of
// which every read hands out a copy.
struct HostCustomValue {
    std::shared_ptr<const FxCoder> coded;  // never changed once made, so copies share it
    std::shared_ptr<const FxCustomParameterValue> decoded;
};

using HostValue = std::variant<int, bool, double, HostCustomValue>;

struct HostParameterInfo {
    std::uint32_t parameterID = 0;
    std::string name;
    HostParameterKind kind = HostParameterKind::FloatSlider;
    std::uint32_t flags = 0;
    double parameterMin = 0, parameterMax = 0;  // int and float sliders; popups 0..entries-1
    double sliderMin = 0, sliderMax = 0, delta = 0;
    std::vector<std::string> menuEntries;                 // popups
    const FxCustomParameterClass* customClass = nullptr;  // custom parameters
    std::function<void()> selector;                       // push buttons
};

class HostParameter {
public:
    // defaultValue is the kind's value (nothing for a push button).
    HostParameter(HostParameterInfo info, const std::optional<HostValue>& defaultValue);

    const HostParameterInfo& info() const { return info_; }
    bool animated() const { return animated_; }

    // The value at time; nothing for a push button.
    std::optional<HostValue> valueAt(CMTime time) const;
    // Writes value at time: the one value when not animated, else the keyframe at that time.
    // Numbers are clamped to the parameter's limits; a NaN float or a value of another kind is
    // refused (false). changed tells whether the value at that time differs from before.
    bool write(CMTime time, HostValue value, bool* changed);
    // Makes the parameter animated, with its current value as the first keyframe at time.
    void setAnimated(CMTime time);

    // A custom value stored: coded with encodeWithCoder and decoded again with the class, so what
    // the host keeps is exactly what the coded form carries. nullopt when it cannot be decoded.
    static std::optional<HostCustomValue> storeCustom(const FxCustomParameterValue& value,
                                                      const FxCustomParameterClass& customClass);
    // Whether two values are the same: of one kind and equal (custom values by isEqual).
    static bool sameValue(const HostValue& a, const HostValue& b);

private:
    struct Keyframe {
        CMTime time;
        HostValue value;
    };

    // Clamps value to the parameter's limits in place; false when the parameter cannot hold it.
    bool normalise(HostValue& value) const;
    HostValue interpolate(const Keyframe& from, const Keyframe& to, CMTime time) const;

    HostParameterInfo info_;
    bool animated_ = false;
    std::optional<HostValue> constant_;
    std::vector<Keyframe> keyframes_;  // sorted by time, used when animated
};
