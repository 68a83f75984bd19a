/*
 * Keeps one curve behind a mutex and serves the host's coding, copying, interpolation and
 * comparison from whole snapshots of it. Those methods read through curve(), so the lock is
 * already released when the coder, a new object or the comparison runs.
 */
#include "state_record/value_holders/fx_curve.h"

#include <bit>
#include <cstring>

#include "state_record/value_holders/spline_curve_data2.h"

static_assert(std::endian::native == std::endian::little,
              "the coded curve is the in-memory bytes of little-endian doubles");

FxCurve::FxCurve(const SplineCurveInfo* curve) { SplineCurveData2::Copy(*curve, &_curve); }

std::shared_ptr<FxCurve> FxCurve::initWithCurve(const SplineCurveInfo* curve) {
    return std::make_shared<FxCurve>(curve);
}

SplineCurveInfo FxCurve::curve() const {
    std::lock_guard<std::mutex> guard(lock_);
    return _curve;
}

void FxCurve::setCurve(SplineCurveInfo curve) {
    std::lock_guard<std::mutex> guard(lock_);
    _curve = curve;
}

const FxCustomParameterClass& FxCurve::classInfo() {
    static const FxCustomParameterClass info{"FxCurve", supportsSecureCoding(), &FxCurve::initWithCoder};
    return info;
}

std::shared_ptr<FxCustomParameterValue> FxCurve::initWithCoder(const FxCoder& coder) {
    std::size_t length = 0;
    const std::uint8_t* bytes = coder.decodeBytesForKey(kCodingKey, &length);
    // Longer data is accepted and its tail ignored; shorter data must stop here, or the memcpy
    // would read past the decoded bytes.
    if (bytes == nullptr || length < sizeof(SplineCurveInfo)) return nullptr;
    SplineCurveInfo curve;
    std::memcpy(&curve, bytes, sizeof curve);
    return initWithCurve(&curve);
}

void FxCurve::encodeWithCoder(FxCoder& coder) const {
    const SplineCurveInfo copy = curve();
    coder.encodeBytes(&copy, sizeof copy, kCodingKey);
}

std::shared_ptr<FxCustomParameterValue> FxCurve::copyWithZone() const {
    const SplineCurveInfo copy = curve();
    return initWithCurve(&copy);
}

SplineCurveInfo FxCurve::CurveOf(const FxCustomParameterValue* value) {
    // A dynamic_cast of null gives null, so a missing value and one of another class both fall
    // through to zeros, which are not the -1.0 of an unused slot.
    if (const auto* curve = dynamic_cast<const FxCurve*>(value)) return curve->curve();
    return SplineCurveInfo{};
}

std::shared_ptr<FxCustomParameterValue> FxCurve::interpolateBetween(const FxCustomParameterValue* other,
                                                                    float /*weight*/) const {
    const SplineCurveInfo target = CurveOf(other);
    return initWithCurve(&target);
}

bool FxCurve::isEqual(const FxCustomParameterValue* other) const {
    // The two locks are taken one after the other, never together, so comparing a curve with
    // itself or in opposite orders on two threads cannot deadlock.
    const SplineCurveInfo theirs = CurveOf(other);
    const SplineCurveInfo mine = curve();
    return SplineCurveData2::Equal(&theirs, &mine);
}
