#pragma once
// The value of each curve parameter: one SplineCurveInfo in an object that the host codes,
// copies, compares and interpolates. The curve is read and written whole under a lock, so a
// reader on one thread never sees half of another thread's write.

#include <memory>
#include <mutex>

#include "platform/host/fx_custom_parameter_value.h"
#include "state_record/grading_values.h"

class FxCurve final : public FxCustomParameterValue {
public:
    // The key of the coded form: the 160 bytes of the curve as they lie in memory (x[0..9], then
    // y[0..9], little-endian IEEE 754 doubles), and nothing else.
    static constexpr const char* kCodingKey = "Curve";

    explicit FxCurve(const SplineCurveInfo* curve);  // initWithCurve:
    static std::shared_ptr<FxCurve> initWithCurve(const SplineCurveInfo* curve);

    SplineCurveInfo curve() const;
    void setCurve(SplineCurveInfo curve);

    static bool supportsSecureCoding() { return true; }
    static const FxCustomParameterClass& classInfo();
    // Fails (nullptr) when "Curve" is absent or holds fewer than 160 bytes.
    static std::shared_ptr<FxCustomParameterValue> initWithCoder(const FxCoder& coder);

    void encodeWithCoder(FxCoder& coder) const override;
    std::shared_ptr<FxCustomParameterValue> copyWithZone() const override;
    // The other value's curve whatever the weight (no curve is ever blended); all twenty
    // coordinates 0 when other is null or not a curve.
    std::shared_ptr<FxCustomParameterValue> interpolateBetween(const FxCustomParameterValue* other,
                                                               float weight) const override;
    // Equal:B: of the other's curve and this one; null (or a value that is not a curve) stands for
    // the all-zero curve.
    bool isEqual(const FxCustomParameterValue* other) const override;

    // The curve of a custom value read from the host: its curve when it is an FxCurve, else the
    // all-zero curve that the system uses for a missing value.
    static SplineCurveInfo CurveOf(const FxCustomParameterValue* value);

private:
    mutable std::mutex lock_;
    SplineCurveInfo _curve;
};
