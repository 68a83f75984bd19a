/*
 * Keeps one parameter's value over time and decides which values it accepts. A write is checked
 * and clamped by normalise, compared with what valueAt gives for that time, and then stored in the
 * single constant or in the sorted keyframes. Reads use the constant until setAnimated seeds the
 * first keyframe; from then on they find the neighbouring keyframes and interpolate between them.
 */
#include "platform/host/host_parameter.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

HostParameter::HostParameter(HostParameterInfo info, const std::optional<HostValue>& defaultValue)
    : info_(std::move(info)), constant_(defaultValue) {}

std::optional<HostCustomValue> HostParameter::storeCustom(const FxCustomParameterValue& value,
                                                          const FxCustomParameterClass& customClass) {
    auto coder = std::make_shared<FxCoder>();
    value.encodeWithCoder(*coder);
    HostCustomValue stored{coder, customClass.initWithCoder(*coder)};
    // The decoded object is null when the class could not rebuild the value; refusing it here
    // keeps such a value from being stored.
    if (!stored.decoded) return std::nullopt;
    return stored;
}

bool HostParameter::normalise(HostValue& value) const {
    switch (info_.kind) {
        case HostParameterKind::PushButton: return false;
        case HostParameterKind::Toggle: return std::holds_alternative<bool>(value);
        case HostParameterKind::IntSlider:
        case HostParameterKind::PopupMenu: {
            // The limits are doubles, so the int is clamped as a double, which holds it exactly. A
            // popup with three entries has limits 0 to 2, so writing 5 stores 2.
            int* number = std::get_if<int>(&value);
            if (number == nullptr) return false;
            *number =
                static_cast<int>(std::clamp(static_cast<double>(*number), info_.parameterMin, info_.parameterMax));
            return true;
        }
        case HostParameterKind::FloatSlider: {
            double* number = std::get_if<double>(&value);
            // NaN has to be refused before the clamp, which would let it through because its
            // comparisons are all false; an infinity is clamped to a limit.
            if (number == nullptr || std::isnan(*number)) return false;
            *number = std::clamp(*number, info_.parameterMin, info_.parameterMax);
            return true;
        }
        case HostParameterKind::Custom: return std::holds_alternative<HostCustomValue>(value);
    }
    return false;
}

bool HostParameter::sameValue(const HostValue& a, const HostValue& b) {
    // The visitor's std::get would throw on a different kind, so this test must come first.
    if (a.index() != b.index()) return false;
    return std::visit(
        [&b](const auto& x) -> bool {
            using T = std::decay_t<decltype(x)>;
            const T& y = std::get<T>(b);
            if constexpr (std::is_same_v<T, HostCustomValue>) {
                // Two values without a decoded object count as the same, one with and one without
                // as different; isEqual is never reached with a null.
                if (!x.decoded || !y.decoded) return x.decoded == y.decoded;
                return y.decoded->isEqual(x.decoded.get());
            } else {
                return x == y;
            }
        },
        a);
}

HostValue HostParameter::interpolate(const Keyframe& from, const Keyframe& to, CMTime time) const {
    const double t0 = CMTimeGetSeconds(from.time), t1 = CMTimeGetSeconds(to.time);
    // Keyframes at 2 s and 4 s give time 3 s a weight of 0.5, so floats 10 and 20 read as 15.
    // Times equal in seconds give 0 instead of a division by zero.
    const double weight = t1 > t0 ? (CMTimeGetSeconds(time) - t0) / (t1 - t0) : 0.0;
    if (const auto* value = std::get_if<double>(&from.value)) {
        return *value + (std::get<double>(to.value) - *value) * weight;
    }
    if (const auto* custom = std::get_if<HostCustomValue>(&from.value)) {
        const auto& next = std::get<HostCustomValue>(to.value);
        HostCustomValue between{{},
                                custom->decoded->interpolateBetween(next.decoded.get(), static_cast<float>(weight))};
        if (between.decoded) {
            auto coder = std::make_shared<FxCoder>();
            between.decoded->encodeWithCoder(*coder);
            between.coded = std::move(coder);
        }
        return between;
    }
    return from.value;  // ints, bools and popups step
}

std::optional<HostValue> HostParameter::valueAt(CMTime time) const {
    if (!animated_ || keyframes_.empty()) return constant_;
    // Finds the first keyframe strictly later than time, so the one before it is at or before
    // time. Outside the keyframes the first or last value holds.
    const auto after = std::find_if(keyframes_.begin(), keyframes_.end(),
                                    [&](const Keyframe& k) { return CMTimeCompare(k.time, time) > 0; });
    if (after == keyframes_.begin()) return keyframes_.front().value;
    if (after == keyframes_.end()) return keyframes_.back().value;
    const Keyframe& before = *(after - 1);
    // On a keyframe the stored value is returned as it is, without building and encoding a new
    // custom value.
    if (CMTimeCompare(before.time, time) == 0) return before.value;
    return interpolate(before, *after, time);
}

bool HostParameter::write(CMTime time, HostValue value, bool* changed) {
    *changed = false;
    if (!normalise(value)) return false;
    // Must be read before storing. Between two keyframes this is the interpolated value, so a
    // write equal to it still inserts a keyframe but reports no change.
    const std::optional<HostValue> before = valueAt(time);
    *changed = !before || !sameValue(*before, value);
    if (!animated_) {
        constant_ = value;
    } else {
        // Inserting at the lower bound keeps the order valueAt relies on, and replacing an equal
        // time keeps one keyframe per time.
        const auto at = std::lower_bound(keyframes_.begin(), keyframes_.end(), time,
                                         [](const Keyframe& k, CMTime t) { return CMTimeCompare(k.time, t) < 0; });
        if (at != keyframes_.end() && CMTimeCompare(at->time, time) == 0) {
            at->value = value;
        } else {
            keyframes_.insert(at, Keyframe{time, value});
        }
    }
    return true;
}

void HostParameter::setAnimated(CMTime time) {
    // A second call adds no keyframe, and a parameter without a value stays unanimated.
    if (animated_ || !constant_) return;
    animated_ = true;
    keyframes_.push_back(Keyframe{time, *constant_});
}
