// The plug-in state: every parameter read into one record, the chain's decisions derived from it,
// and the record's bytes as the host's state.

#include <gtest/gtest.h>

#include <cstring>

#include "platform/host/fx_parameter_apis.h"
#include "tests/render/render_fixture.h"

namespace {

using namespace rendertest;

// Each StateWith() call makes a new instance, so parameter values do not carry over between calls.
// Settings made on the host itself, such as the colour primaries or a missing API, do last until
// the end of the test.
class PlugInState : public ::testing::Test {
protected:
    // Takes pairs of parameter id and value, both as text: {"7", "1.5"} sets parameter 7 to 1.5.
    // The state is requested through the plug-in's own entry point and turned back into a record.
    HuevistaData StateWith(std::initializer_list<std::pair<const char*, const char*>> values) {
        auto instance = NewInstance(host);
        for (auto [name, value] : values) Set(host, *instance, name, value);
        std::vector<std::uint8_t> bytes;
        FxError error;
        // EXPECT is used because a failing ASSERT returns without a value, which a function with a
        // result cannot do. The code therefore goes on after a failure, and the zeroed record and
        // the clamped copy length keep the result defined even if too few bytes came back.
        EXPECT_TRUE(PlugInOf(*instance)->pluginStateAtTimeQuality(&bytes, host.currentTime(), 0, &error))
            << error.text();
        EXPECT_EQ(bytes.size(), sizeof(HuevistaData));
        HuevistaData data;
        std::memset(&data, 0, sizeof data);
        std::memcpy(&data, bytes.data(), std::min(bytes.size(), sizeof data));
        return data;
    }

    FxHost host{HuevistaFactory()};
};

TEST_F(PlugInState, Defaults) {
    HuevistaData data;
    // Filled with a non-zero pattern first, so that a field which initHuevistaData leaves
    // untouched shows up instead of passing as zero by luck.
    std::memset(&data, 0x5a, sizeof data);
    FxHuevistaPlugIn::initHuevistaData(&data);
    EXPECT_EQ(data.width, 0);
    EXPECT_EQ(data.pixelFormat, 0u);
    EXPECT_EQ(data.sourceCameraID, 1);
    EXPECT_EQ(data.targetRange, 1);
    EXPECT_EQ(data.sourceDataRange, 1);
    EXPECT_EQ(data.falseColorType, -1);
    EXPECT_EQ(data.saturation, 100.0);
    EXPECT_EQ(data.levels.m, 0.5);
    EXPECT_EQ(data.redCurve.x[1], 1.0);
    EXPECT_EQ(data.redCurve.y[1], 1.0);
    EXPECT_EQ(data.redCurve.x[2], -1.0);
    EXPECT_EQ(data.hueCurve.x[0], -1.0);
    // With no negative flags the sum is zero only if every one of them is. A failure does not say
    // which one was set.
    EXPECT_EQ(data.lutRender + data.exposureOn + data.cameraMatchOn + data.hslCurvesOn + data.levelsOn, 0);
}

// No camera: nothing checked out, both ranges 2, every pack-dependent flag off.
TEST_F(PlugInState, NoCameraTurnsEveryCameraToolOff) {
    // Parameter 3, the source camera, is left alone. The exposure of 1.5 is far above its
    // threshold and parameter 11 asks for the output transform, so both would be on with a source
    // pack. The target camera in parameter 5 is valid, yet its pack is not loaded without a
    // source.
    const HuevistaData data = StateWith({{"7", "1.5"}, {"8", "200"}, {"11", "1"}, {"12", "0"}, {"5", "3"}});
    EXPECT_EQ(data.pixelFormat, 115u);
    EXPECT_EQ(data.sourceDataRange, 2);
    EXPECT_EQ(data.targetDataRange, 2);
    EXPECT_EQ(data.sourcePackLoaded + data.targetPackLoaded + data.exposureOn + data.whiteBalanceOn +
                  data.outputTransformOn + data.falseColorOn + data.cameraMatchOn,
              0);
    EXPECT_EQ(data.hostGamut, 12);
}

// The three strings are the values given to parameters 3, 5 and 10; the rest is what the state
// must then hold. The name becomes part of the test's name, where GoogleTest accepts only letters,
// digits and underscores.
struct CameraCase {
    const char* name;
    const char* source;
    const char* target;
    const char* cstOnly;
    int sourceID, targetID;
    bool sourceLoaded, targetLoaded, match;
};

// Joins the fixture's StateWith() to GoogleTest's parameter interface, which TEST_P needs for
// GetParam().
class PlugInStateCameras : public PlugInState, public ::testing::WithParamInterface<CameraCase> {};

TEST_P(PlugInStateCameras, LoadsPacksAndDecidesTheMatch) {
    const CameraCase& c = GetParam();
    const HuevistaData data = StateWith({{"3", c.source}, {"5", c.target}, {"10", c.cstOnly}});
    EXPECT_EQ(data.sourceCameraID, c.sourceID);
    EXPECT_EQ(data.targetCameraID, c.targetID);
    EXPECT_EQ(data.sourcePackLoaded, c.sourceLoaded);
    EXPECT_EQ(data.targetPackLoaded, c.targetLoaded);
    // The match needs both packs, two different cameras and the colour-space-only switch off.
    // Cameras 2 and 2 load both packs and still leave it off.
    EXPECT_EQ(data.cameraMatchOn, c.match);
    EXPECT_EQ(data.sourceDataRange, c.sourceLoaded ? 0 : 2);
    EXPECT_EQ(data.targetDataRange, c.targetLoaded ? 0 : 2);
    EXPECT_EQ(data.sourceRangeConvert + data.targetRangeConvert, 0);  // full range by default, as the packs
}

// A camera id outside the list falls back to 1, which has no pack: target 77 gives targetID 1 and
// no match. An unknown source also keeps the target's pack from loading, although targetID stays
// 3.
INSTANTIATE_TEST_SUITE_P(
    PlugInState, PlugInStateCameras,
    ::testing::Values(CameraCase{"TwoCameras", "2", "3", "0", 2, 3, true, true, true},
                      CameraCase{"SameCamera", "2", "2", "0", 2, 2, true, true, false},
                      CameraCase{"ColourSpaceOnly", "2", "3", "1", 2, 3, true, true, false},
                      CameraCase{"SourceOnly", "2", "1", "0", 2, 1, true, false, false},
                      CameraCase{"TargetNotInTheList", "2", "77", "0", 2, 1, true, false, false},
                      CameraCase{"SourceNotInTheList", "77", "3", "0", 1, 3, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A range switch is on for full-range code values; the record holds the declared ranges as the
// packs give theirs (0 full, 1 legal), and converts a side only where the two differ. The test
// packs are full range.
TEST_F(PlugInState, RangeConversionsFollowTheDeclaredRanges) {
    // All four switch settings are covered. For the second, source switch "0" declares legal
    // range, stored as 1; the pack says 0, so the source is converted. Target switch "1" gives 0,
    // equal to the pack's, so that side is left alone.
    const struct {
        const char* sourceSwitch;
        const char* targetSwitch;
        int sourceRange, targetRange;
        bool sourceConvert, targetConvert;
    } cases[] = {
        {"1", "1", 0, 0, false, false},
        {"0", "1", 1, 0, true, false},
        {"1", "0", 0, 1, false, true},
        {"0", "0", 1, 1, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("source switch ") + c.sourceSwitch + ", target switch " + c.targetSwitch);
        const HuevistaData data = StateWith({{"3", "2"}, {"5", "3"}, {"4", c.sourceSwitch}, {"6", c.targetSwitch}});
        EXPECT_EQ(data.sourceRange, c.sourceRange);
        EXPECT_EQ(data.targetRange, c.targetRange);
        EXPECT_EQ(data.sourceRangeConvert, c.sourceConvert);
        EXPECT_EQ(data.targetRangeConvert, c.targetConvert);
    }
    // Without a target pack nothing is converted, whatever was declared.
    const HuevistaData sourceOnly = StateWith({{"3", "2"}, {"4", "0"}, {"6", "0"}});
    EXPECT_EQ(sourceOnly.sourceRangeConvert + sourceOnly.targetRangeConvert, 0);
}

// The pointer to member lets one table check a different flag in each row. It fits only fields of
// type std::uint8_t.
struct ToolCase {
    const char* parameter;
    const char* value;
    std::uint8_t HuevistaData::*flag;
    bool on;
};

// The thresholds that switch each tool on.
TEST_F(PlugInState, ToolThresholds) {
    // What counts is the distance from the neutral value, in either direction. Exposure is neutral
    // at 0, so 0.0009 is off while 0.001 and -0.001 are on. Saturation is neutral at 100, so
    // 99.9995 is off at a distance of 0.0005 and 100.001 is on. Parameter 21 is neutral at 0.5, so
    // 0.5005 is still off.
    const ToolCase cases[] = {
        {"7", "0.0009", &HuevistaData::exposureOn, false}, {"7", "0.001", &HuevistaData::exposureOn, true},
        {"7", "-0.001", &HuevistaData::exposureOn, true},  {"9", "0.0005", &HuevistaData::whiteBalanceOn, false},
        {"9", "0.002", &HuevistaData::whiteBalanceOn, true}, {"24", "99.9995", &HuevistaData::saturationOn, false},
        {"24", "100.001", &HuevistaData::saturationOn, true}, {"21", "0.5005", &HuevistaData::lggOn, false},
        {"21", "0.6", &HuevistaData::lggOn, true},           {"26", "0.4", &HuevistaData::levelsOn, true},
        {"18", "0.3", &HuevistaData::colorWheelsOn, true},
    };
    for (const ToolCase& c : cases) {
        // Source camera 2 is set in every row because exposure and white balance stay off without
        // a source pack, whatever their value.
        const HuevistaData data = StateWith({{"3", "2"}, {c.parameter, c.value}});
        EXPECT_EQ(data.*c.flag, c.on) << c.parameter << "=" << c.value;
    }
}

// Negative exposure with both packs runs before the match; positive after it, in the target's
// light; without a target always before.
TEST_F(PlugInState, ExposureBeforeOrAfterTheMatch) {
    EXPECT_EQ(StateWith({{"3", "2"}, {"5", "3"}, {"7", "-0.5"}}).exposureBeforeMatch, 1);
    EXPECT_EQ(StateWith({{"3", "2"}, {"5", "3"}, {"7", "0.5"}}).exposureBeforeMatch, 0);
    EXPECT_EQ(StateWith({{"3", "2"}, {"7", "0.5"}}).exposureBeforeMatch, 1);
    // Saturation reaches the state as a fraction: 99.9995 / 100 = 0.999995. The value is passed on
    // exactly even though it is too close to neutral to switch the tool on.
    EXPECT_DOUBLE_EQ(StateWith({{"3", "2"}, {"24", "99.9995"}}).saturation, 0.999995);
}

TEST_F(PlugInState, FalseColourWinsOverTheOutputTransform) {
    const HuevistaData data = StateWith({{"3", "2"}, {"12", "1"}, {"11", "1"}});
    EXPECT_EQ(data.falseColorOn, 1);
    EXPECT_EQ(data.outputTransformOn, 0);
    // The same request without parameter 12 does switch the transform on, so the zero above is the
    // work of false colour.
    EXPECT_EQ(StateWith({{"3", "2"}, {"11", "1"}}).outputTransformOn, 1);
}

TEST_F(PlugInState, WideGamutHostProject) {
    // Set before StateWith() makes its instance, so the setting is there both when the instance is
    // made and when the state is requested. No parameter is given, so the 15, against 12 in the
    // test without a camera, comes from the host.
    host.setColorPrimaries(1);
    EXPECT_EQ(StateWith({}).hostGamut, 15);
}

TEST_F(PlugInState, Errors) {
    auto instance = NewInstance(host);
    FxError error;
    EXPECT_FALSE(PlugInOf(*instance)->pluginStateAtTimeQuality(nullptr, host.currentTime(), 0, &error));
    EXPECT_EQ(error.code, 5);
    EXPECT_EQ(error.localizedFailureReason, "pluginState pointer is nil. Unable to create new state.");

    // Taken away only after the instance exists, so making it cannot be what fails. The error
    // object is the one used above, so the second code also shows that a new failure overwrites
    // the old contents.
    host.setAPIMissing(FxProtocol::FxParameterRetrievalAPI_v6);
    std::vector<std::uint8_t> bytes;
    EXPECT_FALSE(PlugInOf(*instance)->pluginStateAtTimeQuality(&bytes, host.currentTime(), 0, &error));
    EXPECT_EQ(error.code, 14);
    EXPECT_EQ(error.localizedFailureReason, "Unable to retrieve the FxParameterRetrievalAPI_v6");
}

}  // namespace
