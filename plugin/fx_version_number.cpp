/*
 * Holds a version as three integers and implements the custom value operations on it: coding,
 * copying, interpolation and comparison. Encoding and decoding share one set of keys and go
 * through doubles, with decoded numbers brought into the 32-bit range before they are stored.
 * Copies and interpolated results are new objects, so changing one leaves its source as it was.
 */
#include "plugin/fx_version_number.h"

#include <cmath>
#include <limits>

namespace {

// These keys are part of the coded form: with a changed key, values coded earlier would no longer
// be found under it.
constexpr const char* kMajorKey = "MajorVersion";
constexpr const char* kMinorKey = "MinorVersion";
constexpr const char* kBuildKey = "BuildVersion";

// Truncates toward zero without undefined behaviour for a coded value outside the int range.
std::int32_t TruncateToInt(double value) {
    // NaN compares false with both limits below, so without this test it would reach the cast,
    // which is undefined for it.
    if (std::isnan(value)) return 0;
    // A double holds both limits exactly, so the comparisons are exact: 3e9 becomes 2147483647,
    // and 2.9 passes through to the cast and becomes 2.
    constexpr double low = std::numeric_limits<std::int32_t>::min();
    constexpr double high = std::numeric_limits<std::int32_t>::max();
    if (value <= low) return std::numeric_limits<std::int32_t>::min();
    if (value >= high) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

}  // namespace

FxVersionNumber::FxVersionNumber(std::int32_t major, std::int32_t minor, std::int32_t build) {
    setMajor(major);
    setMinor(minor);
    setBuild(build);
}

std::shared_ptr<FxVersionNumber> FxVersionNumber::initWithMajor(std::int32_t major, std::int32_t minor,
                                                                std::int32_t build) {
    return std::make_shared<FxVersionNumber>(major, minor, build);
}

const FxCustomParameterClass& FxVersionNumber::classInfo() {
    // Built on the first call and shared afterwards, so the returned reference stays valid between
    // calls.
    static const FxCustomParameterClass info{"FxVersionNumber", supportsSecureCoding(),
                                             &FxVersionNumber::initWithCoder};
    return info;
}

std::shared_ptr<FxCustomParameterValue> FxVersionNumber::initWithCoder(const FxCoder& coder) {
    return initWithMajor(TruncateToInt(coder.decodeDoubleForKey(kMajorKey)),
                         TruncateToInt(coder.decodeDoubleForKey(kMinorKey)),
                         TruncateToInt(coder.decodeDoubleForKey(kBuildKey)));
}

void FxVersionNumber::encodeWithCoder(FxCoder& coder) const {
    // Every 32-bit integer fits a double exactly, so coding and decoding loses nothing.
    coder.encodeDouble(major(), kMajorKey);
    coder.encodeDouble(minor(), kMinorKey);
    coder.encodeDouble(build(), kBuildKey);
}

std::shared_ptr<FxCustomParameterValue> FxVersionNumber::copyWithZone() const {
    // The atomic members rule out a compiler-made copy constructor, so the copy is built from the
    // three numbers.
    return initWithMajor(major(), minor(), build());
}

std::shared_ptr<FxCustomParameterValue> FxVersionNumber::interpolateBetween(const FxCustomParameterValue* other,
                                                                            float /*weight*/) const {
    const auto* version = dynamic_cast<const FxVersionNumber*>(other);
    // The cast gives null both for a missing value and for one of another class.
    if (version == nullptr) return initWithMajor(0, 0, 0);
    return initWithMajor(version->major(), version->minor(), version->build());
}

bool FxVersionNumber::isEqual(const FxCustomParameterValue* other) const {
    const auto* version = dynamic_cast<const FxVersionNumber*>(other);
    return version != nullptr && version->major() == major() && version->minor() == minor() &&
           version->build() == build();
}
