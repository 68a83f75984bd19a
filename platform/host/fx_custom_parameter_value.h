#pragma once
// The value of a custom parameter: an object that codes itself (secure coding), copies itself,
// compares itself with another value and interpolates between itself and another keyframe's
// value. The host does all four through these methods only; it knows nothing else of the value.

#include <memory>
#include <string>

#include "platform/host/fx_coder.h"

class FxCustomParameterValue {
public:
    virtual ~FxCustomParameterValue() = default;

    virtual void encodeWithCoder(FxCoder& coder) const = 0;
    // A new value equal to this one, independently owned.
    virtual std::shared_ptr<FxCustomParameterValue> copyWithZone() const = 0;
    // The value at `weight` (0 at this value, 1 at other) between this keyframe and the next.
    // other may be null.
    virtual std::shared_ptr<FxCustomParameterValue> interpolateBetween(const FxCustomParameterValue* other,
                                                                       float weight) const = 0;
    // other may be null.
    virtual bool isEqual(const FxCustomParameterValue* other) const = 0;
};

// What the plug-in names as the class of a custom parameter: the host decodes stored values with
// it. Only classes that support secure coding are decoded.
struct FxCustomParameterClass {
    const char* name;
    bool supportsSecureCoding;
    // A new value read from coder, or nullptr when the coded form cannot be read.
    std::shared_ptr<FxCustomParameterValue> (*initWithCoder)(const FxCoder& coder);
};
