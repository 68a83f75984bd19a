#pragma once
// The value of the custom parameters that only carry the effect's version (1 and 35 to 38):
// three integers, coded as doubles under "MajorVersion", "MinorVersion" and "BuildVersion".
// Keyframed values step to the other value; two values are equal when all three numbers are.

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/host/fx_custom_parameter_value.h"

class FxVersionNumber final : public FxCustomParameterValue {
public:
    FxVersionNumber(std::int32_t major, std::int32_t minor, std::int32_t build);
    // initWithMajor:andMinor:andBuild:
    static std::shared_ptr<FxVersionNumber> initWithMajor(std::int32_t major, std::int32_t minor, std::int32_t build);

    std::int32_t major() const { return _major; }
    void setMajor(std::int32_t value) { _major = value; }
    std::int32_t minor() const { return _minor; }
    void setMinor(std::int32_t value) { _minor = value; }
    std::int32_t build() const { return _build; }
    void setBuild(std::int32_t value) { _build = value; }

    static bool supportsSecureCoding() { return true; }
    static const FxCustomParameterClass& classInfo();
    // Reads the three doubles and truncates each toward zero; a value that is not a number
    // reads as 0 and one beyond the 32-bit range as the nearest limit.
    static std::shared_ptr<FxCustomParameterValue> initWithCoder(const FxCoder& coder);

    void encodeWithCoder(FxCoder& coder) const override;
    std::shared_ptr<FxCustomParameterValue> copyWithZone() const override;
    // A new value with the other's three numbers, whatever the weight; (0, 0, 0) for none.
    std::shared_ptr<FxCustomParameterValue> interpolateBetween(const FxCustomParameterValue* other,
                                                               float weight) const override;
    // Major, minor and build each equal, compared in that order; never equal to none.
    bool isEqual(const FxCustomParameterValue* other) const override;

private:
    std::atomic<std::int32_t> _major;
    std::atomic<std::int32_t> _minor;
    std::atomic<std::int32_t> _build;
};
