/*
 * Tests a holder that wraps one curve of ten points: its coded bytes, failed decoding,
 * interpolation, equality, copying and use from several threads. Curves come from Curve or Filled,
 * go into an FxCurve, and are taken out again as plain structs. Where memcmp compares those
 * structs the same bits are demanded, while isEqual allows a small tolerance.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/host/fx_coder.h"
#include "state_record/value_holders/fx_curve.h"
#include "state_record/value_holders/spline_curve_data2.h"

namespace {

SplineCurveInfo Curve(int type) {
    SplineCurveInfo curve;
    SplineCurveData2::ResetSplineType(&curve, type);
    return curve;
}

// All twenty numbers are the same, so a curve put together from two different ones shows as soon
// as two of its numbers differ.
SplineCurveInfo Filled(double value) {
    SplineCurveInfo curve;
    for (int i = 0; i < 10; ++i) curve.x[i] = curve.y[i] = value;
    return curve;
}

TEST(FxCurve, CodedFormIsTheCurvesBytesUnderCurve) {
    SplineCurveInfo curve = Curve(0);
    curve.x[2] = 0.25;
    curve.y[2] = 0.75;
    const FxCurve value(&curve);
    FxCoder coder;
    value.encodeWithCoder(coder);

    std::size_t length = 0;
    const std::uint8_t* bytes = coder.decodeBytesForKey("Curve", &length);
    // Ten x and then ten y, each a double of eight bytes: 20 * 8 = 160, which puts x[1] at byte 8.
    ASSERT_EQ(length, 160u);
    // x[1] = 1.0 is the little-endian double 0x3FF0000000000000 at byte 8.
    const std::uint8_t one[8] = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
    EXPECT_EQ(std::memcmp(bytes + 8, one, 8), 0);
    EXPECT_EQ(std::memcmp(bytes, &curve, 160), 0);

    const auto decoded = FxCurve::initWithCoder(coder);
    ASSERT_NE(decoded, nullptr);
    const SplineCurveInfo back = FxCurve::CurveOf(decoded.get());
    EXPECT_EQ(std::memcmp(&back, &curve, sizeof curve), 0);  // the -1.0 marks included
}

TEST(FxCurve, DecodingFailsWithoutAWholeCurve) {
    FxCoder missing;
    EXPECT_EQ(FxCurve::initWithCoder(missing), nullptr);
    FxCoder shortBytes;
    // One byte short of a curve: a partial one must give null, not a curve with a made-up end.
    const std::uint8_t bytes[159] = {};
    shortBytes.encodeBytes(bytes, sizeof bytes, "Curve");
    EXPECT_EQ(FxCurve::initWithCoder(shortBytes), nullptr);
    // Here the key is present but holds a double, not bytes.
    FxCoder wrongKind;
    wrongKind.encodeDouble(1.0, "Curve");
    EXPECT_EQ(FxCurve::initWithCoder(wrongKind), nullptr);
}

TEST(FxCurve, InterpolationTakesTheOtherValueWithoutBlending) {
    const SplineCurveInfo mine = Curve(0), theirs = Filled(0.3);
    const FxCurve a(&mine), b(&theirs);
    // Even at weight 0, where a blend would give back a's own curve, the result is the other one.
    for (float weight : {0.0f, 0.5f, 1.0f}) {
        const auto between = a.interpolateBetween(&b, weight);
        const SplineCurveInfo curve = FxCurve::CurveOf(between.get());
        EXPECT_EQ(std::memcmp(&curve, &theirs, sizeof curve), 0) << weight;
    }
    // Without another value the result is all zeros, not a's curve. The temporary holder lives
    // until the end of this statement, long enough for the struct to be copied out.
    const SplineCurveInfo none = FxCurve::CurveOf(a.interpolateBetween(nullptr, 0.5f).get());
    const SplineCurveInfo zeros{};
    EXPECT_EQ(std::memcmp(&none, &zeros, sizeof zeros), 0);
}

TEST(FxCurve, EqualityWithinToleranceAndNilAsZeros) {
    const SplineCurveInfo zeros{}, type0 = Curve(0);
    SplineCurveInfo nudged = type0;
    nudged.y[1] += 0.0009;
    SplineCurveInfo moved = type0;
    moved.y[1] += 0.001;
    const FxCurve zeroCurve(&zeros), defaultCurve(&type0), nudgedCurve(&nudged), movedCurve(&moved);
    EXPECT_TRUE(zeroCurve.isEqual(nullptr));
    EXPECT_FALSE(defaultCurve.isEqual(nullptr));
    EXPECT_TRUE(defaultCurve.isEqual(&nudgedCurve));
    EXPECT_FALSE(defaultCurve.isEqual(&movedCurve));
}

TEST(FxCurve, CopyIsIndependent) {
    const SplineCurveInfo type0 = Curve(0);
    FxCurve original(&type0);
    const auto copy = original.copyWithZone();
    // Changed only after the copy was made: if the two shared storage, the copy would now read 0.5
    // and fail the default check.
    original.setCurve(Filled(0.5));
    const SplineCurveInfo copied = FxCurve::CurveOf(copy.get());
    EXPECT_TRUE(SplineCurveData2::IsDefaultSplineType(&copied, 0));
}

// A reader never sees half of another thread's write.
TEST(FxCurve, CurvePropertyIsAtomic) {
    const SplineCurveInfo a = Filled(0.25), b = Filled(0.75);
    FxCurve shared(&a);
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::thread writer([&] {
        // The first write is b, so each write changes all twenty numbers.
        for (int i = 0; i < 20000; ++i) shared.setCurve(i % 2 ? a : b);
        stop = true;
    });
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&] {
            while (!stop) {
                const SplineCurveInfo seen = shared.curve();
                for (int i = 0; i < 10; ++i) {
                    if (seen.x[i] != seen.x[0] || seen.y[i] != seen.x[0]) ++torn;
                }
            }
        });
    }
    // The writer sets stop after its last write, so once it is joined the readers leave their
    // loops.
    writer.join();
    for (auto& reader : readers) reader.join();
    EXPECT_EQ(torn.load(), 0);
}

}  // namespace
