/*
 * Checks how the host stores, reads and writes parameters through the retrieval and setting
 * interfaces an effect is given. The fixture builds a fresh instance of the test effect for each
 * test. Values go in through `set` and come back through `get`, mostly by way of small readers
 * that turn a read at a given time into a plain number. Only the keyframe test turns animation on;
 * elsewhere the time of a write has no bearing on where its value shows. The last test needs no
 * host and checks time comparison alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/platform/host/test_effect.h"

namespace {

using namespace hosttest;

// The time is value / timescale, so Seconds(3, 2) is 1.5 s and Seconds(7) is 7 s.
CMTime Seconds(std::int64_t value, std::int32_t timescale = 1) { return CMTimeMake(value, timescale); }

class HostParameters : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp keeps the test body from running, so no test goes on with a null
    // instance.
    void SetUp() override {
        instance = host.createInstance(nullptr);
        ASSERT_NE(instance, nullptr);
        api = instance->apiManager();
        get = api->apiForProtocol<FxParameterRetrievalAPI_v6>();
        set = api->apiForProtocol<FxParameterSettingAPI_v5>();
    }

    // Starts from NaN, which equals nothing, so a read that leaves the value untouched also fails
    // the caller's comparison.
    double FloatAt(CMTime time) {
        double value = NAN;
        EXPECT_TRUE(get->getFloatValue(&value, kFloat, time));
        return value;
    }
    int IntAt(CMTime time) {
        int value = -1;
        EXPECT_TRUE(get->getIntValue(&value, kInt, time));
        return value;
    }
    // The cast gives null both for an empty pointer and for a value of another class, and either
    // one comes out as NaN.
    double NumberAt(CMTime time) {
        std::shared_ptr<FxCustomParameterValue> value;
        EXPECT_TRUE(get->getCustomParameterValue(&value, kCustom, time));
        auto* number = dynamic_cast<NumberValue*>(value.get());
        return number ? number->value() : NAN;
    }

    // Declared before the instance and the interfaces because members are destroyed in reverse
    // order: the fixture lets go of those before the host goes.
    FxHost host{TestFactory()};
    std::shared_ptr<FxHostInstance> instance;
    std::shared_ptr<PROAPIAccessing> api;
    FxParameterRetrievalAPI_v6* get = nullptr;
    FxParameterSettingAPI_v5* set = nullptr;
};

TEST_F(HostParameters, KeepsCreationOrderDefaultsAndLimits) {
    const auto parameters = instance->parameters();
    ASSERT_EQ(parameters.size(), 6u);
    EXPECT_EQ(parameters[0].name, "Count");
    EXPECT_EQ(parameters[5].kind, HostParameterKind::PushButton);
    EXPECT_EQ(instance->parameter(kPopup)->menuEntries.size(), 3u);
    EXPECT_EQ(instance->parameterNamed("Level")->parameterID, kFloat);
    EXPECT_EQ(instance->properties().at("PixelTransformSupport"), 1);
    EXPECT_EQ(IntAt(Seconds(0)), 3);
    // Nothing is animated yet, so a read at 7 s still finds the default.
    EXPECT_DOUBLE_EQ(FloatAt(Seconds(7)), 0.5);
    EXPECT_DOUBLE_EQ(NumberAt(Seconds(0)), 2.0);
}

TEST_F(HostParameters, ReadsOfTheWrongKindOrAnUnknownIdFail) {
    int i = 0;
    bool b = false;
    double d = 0;
    std::shared_ptr<FxCustomParameterValue> custom;
    // A getter of another type is refused, not converted: even an int does not read as a bool. A
    // button has no int to give.
    EXPECT_FALSE(get->getIntValue(&i, kFloat, Seconds(0)));
    EXPECT_FALSE(get->getBoolValue(&b, kInt, Seconds(0)));
    EXPECT_FALSE(get->getFloatValue(&d, kCustom, Seconds(0)));
    EXPECT_FALSE(get->getCustomParameterValue(&custom, kFloat, Seconds(0)));
    EXPECT_FALSE(get->getIntValue(&i, 999, Seconds(0)));
    EXPECT_FALSE(get->getIntValue(&i, kButton, Seconds(0)));
    EXPECT_TRUE(get->getIntValue(&i, kPopup, Seconds(0)));  // popups read as ints
}

TEST_F(HostParameters, WritesAreClampedAndBadValuesRefused) {
    // Out of range still counts as success: 42 is stored as the upper limit 10, and -9.0 below as
    // the lower limit -1.0.
    EXPECT_TRUE(set->setIntValue(42, kInt, Seconds(0)));
    EXPECT_EQ(IntAt(Seconds(0)), 10);
    EXPECT_TRUE(set->setFloatValue(-9.0, kFloat, Seconds(0)));
    EXPECT_DOUBLE_EQ(FloatAt(Seconds(0)), -1.0);
    // NaN compares false with both limits, so clamping cannot place it. The write is refused and
    // the earlier -1.0 stays.
    EXPECT_FALSE(set->setFloatValue(std::numeric_limits<double>::quiet_NaN(), kFloat, Seconds(0)));
    EXPECT_DOUBLE_EQ(FloatAt(Seconds(0)), -1.0);
    // Three menu entries give the indices 0 to 2, so 7 lands on 2.
    EXPECT_TRUE(set->setIntValue(7, kPopup, Seconds(0)));
    int entry = -1;
    get->getIntValue(&entry, kPopup, Seconds(0));
    EXPECT_EQ(entry, 2);  // the last entry
    EXPECT_FALSE(set->setBoolValue(true, kInt, Seconds(0)));
    EXPECT_FALSE(set->setIntValue(1, kButton, Seconds(0)));
    EXPECT_FALSE(set->setCustomParameterValue(std::make_shared<UncodableValue>(), kCustom, Seconds(0)));
    EXPECT_FALSE(set->setCustomParameterValue(nullptr, kCustom, Seconds(0)));
}

// A parameter without keyframes holds a single value: the write at 5 s shows both before and after
// that time.
TEST_F(HostParameters, UnanimatedWritesChangeEveryTime) {
    EXPECT_TRUE(set->setFloatValue(0.25, kFloat, Seconds(5)));
    EXPECT_DOUBLE_EQ(FloatAt(Seconds(0)), 0.25);
    EXPECT_DOUBLE_EQ(FloatAt(Seconds(100)), 0.25);
}

// Between keyframes ints and bools step, floats interpolate linearly and custom values go
// through their own interpolation with the weight of the time between the two keyframes.
TEST_F(HostParameters, KeyframesInterpolateByKind) {
    // Animation has to be on before the writes at 4 s. Without it they would replace the single
    // value and leave no ramp from t = 0.
    ASSERT_TRUE(instance->setAnimated(kFloat, Seconds(0)));   // 0.5 at t = 0
    ASSERT_TRUE(instance->setAnimated(kInt, Seconds(0)));     // 3 at t = 0
    ASSERT_TRUE(instance->setAnimated(kCustom, Seconds(0)));  // 2.0 at t = 0
    set->setFloatValue(-0.5, kFloat, Seconds(4));
    set->setIntValue(9, kInt, Seconds(4));
    set->setCustomParameterValue(std::make_shared<NumberValue>(6.0), kCustom, Seconds(4));

    // Level falls from 0.5 to -0.5 in 4 s, or 0.25 a second, so at 1.5 s it is 0.5 - 0.375 =
    // 0.125. The custom number rises by 1 a second, giving 2 + 1.5 = 3.5. The count holds 3 until
    // the keyframe at 4 s.
    struct Case {
        CMTime time;
        double level;
        int count;
        double number;
    } cases[] = {
        {Seconds(-1), 0.5, 3, 2.0},  // before the first keyframe: the first value
        {Seconds(0), 0.5, 3, 2.0},       {Seconds(1), 0.25, 3, 3.0}, {Seconds(3, 2), 0.125, 3, 3.5},  // 1.5 s
        {Seconds(96, 24), -0.5, 9, 6.0},  // 4 s in another timescale
        {Seconds(10), -0.5, 9, 6.0},      // after the last keyframe: the last value
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CMTimeGetSeconds(c.time));
        EXPECT_DOUBLE_EQ(FloatAt(c.time), c.level);
        EXPECT_EQ(IntAt(c.time), c.count);
        EXPECT_DOUBLE_EQ(NumberAt(c.time), c.number);
    }

    // The new keyframe lies on the old line, so the values at 1 s and 3 s must not move although
    // each now comes from a different pair: halfway from 0.0 to -0.5 is -0.25.
    set->setFloatValue(0.0, kFloat, Seconds(2));  // a third keyframe in the middle
    EXPECT_DOUBLE_EQ(FloatAt(Seconds(1)), 0.25);
    EXPECT_DOUBLE_EQ(FloatAt(Seconds(3)), -0.25);
}

TEST_F(HostParameters, CustomReadsAreCopiesOfWhatTheCodedFormCarries) {
    std::shared_ptr<FxCustomParameterValue> first, second;
    ASSERT_TRUE(get->getCustomParameterValue(&first, kCustom, Seconds(0)));
    ASSERT_TRUE(get->getCustomParameterValue(&second, kCustom, Seconds(0)));
    // Different addresses with equal contents: two reads with no write between them do not share
    // one object.
    EXPECT_NE(first.get(), second.get());
    EXPECT_TRUE(first->isEqual(second.get()));
}

TEST(CMTime, ComparesExactlyAcrossTimescales) {
    EXPECT_EQ(CMTimeCompare(CMTimeMake(1, 2), CMTimeMake(12, 24)), std::strong_ordering::equal);
    // Cross-multiplied, 1001 * 24 = 24024 against 1 * 24000, a difference of a thousandth that
    // rounding to a coarser timescale would lose.
    EXPECT_EQ(CMTimeCompare(CMTimeMake(1001, 24000), CMTimeMake(1, 24)), std::strong_ordering::greater);
    EXPECT_EQ(CMTimeCompare(CMTimeMake(-1, 1), CMTimeMake(0, 600)), std::strong_ordering::less);
}

}  // namespace
