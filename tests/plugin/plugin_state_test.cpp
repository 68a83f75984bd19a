// The plug-in state: every parameter read into one record, the chain's decisions derived from it,
// and the record's bytes as the host's state.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/host/fx_parameter_apis.h"
#include "platform/log/shr_log.h"
#include "tests/gpu/render/render_fixture.h"

namespace {

using namespace rendertest;

// Fixture that turns a list of parameter settings into the record the plug-in would hand its host.
// The host is a member, so settings made on it before StateWith, such as the colour primaries,
// reach the instance.
class PlugInState : public ::testing::Test {
protected:
    // Each call makes a fresh instance, so values from an earlier call in the same test do not
    // linger. A pair is the parameter id as text and its value as text: {"7", "1.5"} sets the
    // exposure to 1.5. Whatever is not listed keeps its default.
    HuevistaData StateWith(std::initializer_list<std::pair<const char*, const char*>> values) {
        auto instance = NewInstance(host);
        for (auto [name, value] : values) Set(host, *instance, name, value);
        std::vector<std::uint8_t> bytes;
        FxError error;
        // EXPECT rather than ASSERT, because gtest's fatal checks return without a value and so
        // cannot be used in a function that returns one.
        EXPECT_TRUE(PlugInOf(*instance)->pluginStateAtTimeQuality(&bytes, host.currentTime(), 0, &error))
            << error.text();
        EXPECT_EQ(bytes.size(), sizeof(HuevistaData));
        HuevistaData data;
        // Cleared first, and copied only up to the smaller size: a short or empty answer then
        // leaves zeros in the record rather than reading past the vector's end.
        std::memset(&data, 0, sizeof data);
        std::memcpy(&data, bytes.data(), std::min(bytes.size(), sizeof data));
        return data;
    }

    FxHost host{HuevistaFactory()};
};

TEST_F(PlugInState, Defaults) {
    HuevistaData data;
    // A non-zero fill, so a field that initHuevistaData forgets to set shows up instead of passing
    // as zero.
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
    EXPECT_EQ(data.lutRender + data.exposureOn + data.cameraMatchOn + data.hslCurvesOn + data.levelsOn, 0);
}

// No camera: nothing checked out, both ranges 2, every pack-dependent flag off.
TEST_F(PlugInState, NoCameraTurnsEveryCameraToolOff) {
    // Every one of these asks for something, but parameter 3 stays at its default 1, which loads
    // no pack. Target camera 3 does not load either, although it has a pack in the tests below:
    // without a source there is no target.
    const HuevistaData data = StateWith({{"7", "1.5"}, {"8", "200"}, {"11", "1"}, {"12", "0"}, {"5", "3"}});
    EXPECT_EQ(data.pixelFormat, 115u);
    EXPECT_EQ(data.sourceDataRange, 2);
    EXPECT_EQ(data.targetDataRange, 2);
    EXPECT_EQ(data.sourcePackLoaded + data.targetPackLoaded + data.exposureOn + data.whiteBalanceOn +
                  data.outputTransformOn + data.falseColorOn + data.cameraMatchOn,
              0);
    EXPECT_EQ(data.hostGamut, 12);
}

// One camera combination: the three strings are set on parameters 3, 5 and 10, and the rest is
// what the record must then say. An id can differ from its string, as a camera that is not found
// falls back to 1.
struct CameraCase {
    const char* name;
    const char* source;
    const char* target;
    const char* cstOnly;
    int sourceID, targetID;
    bool sourceLoaded, targetLoaded, match;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the struct's namespace;
// without it a failure prints the struct's raw bytes.
void PrintTo(const CameraCase& c, std::ostream* os) { *os << c.name; }

class PlugInStateCameras : public PlugInState, public ::testing::WithParamInterface<CameraCase> {};

TEST_P(PlugInStateCameras, LoadsPacksAndDecidesTheMatch) {
    const CameraCase& c = GetParam();
    const HuevistaData data = StateWith({{"3", c.source}, {"5", c.target}, {"10", c.cstOnly}});
    EXPECT_EQ(data.sourceCameraID, c.sourceID);
    EXPECT_EQ(data.targetCameraID, c.targetID);
    EXPECT_EQ(data.sourcePackLoaded, c.sourceLoaded);
    EXPECT_EQ(data.targetPackLoaded, c.targetLoaded);
    EXPECT_EQ(data.cameraMatchOn, c.match);
    // A loaded pack supplies its own range, 0 for the test packs; 2 stands for no pack on that
    // side.
    EXPECT_EQ(data.sourceDataRange, c.sourceLoaded ? 0 : 2);
    EXPECT_EQ(data.targetDataRange, c.targetLoaded ? 0 : 2);
    EXPECT_EQ(data.sourceRangeConvert + data.targetRangeConvert, 0);  // full range by default, as the packs
}

// The match needs two loaded packs, two different cameras and the colour-space-only switch off;
// the rows after the first each break one of these. With source 77 the target keeps its id 3 yet
// is not loaded; with target 77 the id itself falls back to 1. The names become test names, so
// they must be unique and contain only letters and digits.
INSTANTIATE_TEST_SUITE_P(PlugInState, PlugInStateCameras,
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
    // Second row: source switch "0" is declared as 1, the pack says 0, so the source converts;
    // target switch "1" is declared as 0, equal to its pack, so it does not.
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

struct ToolCase {
    const char* parameter;
    const char* value;
    std::uint8_t HuevistaData::*flag;
    bool on;
};

// The thresholds that switch each tool on.
TEST_F(PlugInState, ToolThresholds) {
    // clang-format off
    const ToolCase cases[] = {
        {"7", "0.0009", &HuevistaData::exposureOn, false}, {"7", "0.001", &HuevistaData::exposureOn, true},
        {"7", "-0.001", &HuevistaData::exposureOn, true},  {"9", "0.0005", &HuevistaData::whiteBalanceOn, false},
        {"9", "0.002", &HuevistaData::whiteBalanceOn, true}, {"24", "99.9995", &HuevistaData::saturationOn, false},
        {"24", "100.001", &HuevistaData::saturationOn, true}, {"21", "0.5005", &HuevistaData::lggOn, false},
        {"21", "0.6", &HuevistaData::lggOn, true},           {"26", "0.4", &HuevistaData::levelsOn, true},
        {"18", "0.3", &HuevistaData::colorWheelsOn, true},
    };
    // clang-format on
    for (const ToolCase& c : cases) {
        // Camera 2 gives the tools that need a pack one to work with. Distance from the neutral
        // value decides, in either direction: exposure 0.0009 stays off while 0.001 and -0.001
        // switch on, and saturation, neutral at 100, is off at 99.9995 and on at 100.001.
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
    // The record holds the saturation as a fraction, 99.9995 / 100 = 0.999995, and keeps the set
    // value even though the tool itself is off this close to 100.
    EXPECT_DOUBLE_EQ(StateWith({{"3", "2"}, {"24", "99.9995"}}).saturation, 0.999995);
}

TEST_F(PlugInState, FalseColourWinsOverTheOutputTransform) {
    const HuevistaData data = StateWith({{"3", "2"}, {"12", "1"}, {"11", "1"}});
    EXPECT_EQ(data.falseColorOn, 1);
    EXPECT_EQ(data.outputTransformOn, 0);
    // With the false colour type left at -1 the same switch does turn the transform on.
    EXPECT_EQ(StateWith({{"3", "2"}, {"11", "1"}}).outputTransformOn, 1);
}

TEST_F(PlugInState, WideGamutHostProject) {
    host.setColorPrimaries(1);
    EXPECT_EQ(StateWith({}).hostGamut, 15);
}

TEST_F(PlugInState, Errors) {
    auto instance = NewInstance(host);
    FxError error;
    EXPECT_FALSE(PlugInOf(*instance)->pluginStateAtTimeQuality(nullptr, host.currentTime(), 0, &error));
    EXPECT_EQ(error.code, 5);
    EXPECT_EQ(error.localizedFailureReason, "pluginState pointer is nil. Unable to create new state.");

    // Taken away after the instance was made, so the plug-in has to ask for the interface when the
    // state is requested.
    host.setAPIMissing(FxProtocol::FxParameterRetrievalAPI_v6);
    std::vector<std::uint8_t> bytes;
    EXPECT_FALSE(PlugInOf(*instance)->pluginStateAtTimeQuality(&bytes, host.currentTime(), 0, &error));
    EXPECT_EQ(error.code, 14);
    EXPECT_EQ(error.localizedFailureReason, "Unable to retrieve the FxParameterRetrievalAPI_v6");
}

// A parameter read that the host answers with NO ends the request with NO at once, without an
// error: wherever the read falls in the order, early (the cameras) or late (the levels).
TEST(PlugInStateReads, AFailedParameterReadAnswersNoWithoutAnError) {
    for (std::uint32_t id :
         {3u, 5u, 10u, 4u, 6u, 12u, 13u, 11u, 41u, 7u, 9u, 28u, 31u, 32u, 34u, 15u, 20u, 21u, 23u, 24u, 25u, 27u}) {
        SCOPED_TRACE("parameter " + std::to_string(id));
        FxHost host(HuevistaFactory());
        auto instance = NewInstance(host);
        Set(host, *instance, "3", "2");
        // Armed after the camera is set, so that the state request is what meets the failing read.
        host.failParameterRead(id);
        std::vector<std::uint8_t> bytes;
        FxError error;
        EXPECT_FALSE(PlugInOf(*instance)->pluginStateAtTimeQuality(&bytes, host.currentTime(), 0, &error));
        // The error object is still as constructed, and no partly filled record reaches the host.
        EXPECT_EQ(error.code, 0);
        EXPECT_TRUE(error.domain.empty());
        EXPECT_TRUE(error.text().empty());
        EXPECT_TRUE(bytes.empty());
    }
}

// A curve parameter without a value reads as twenty zeros, which is no default curve: its tool is on.
TEST(PlugInStateReads, ANilCurveValueTurnsItsToolOn) {
    const struct {
        std::uint32_t id;
        SplineCurveInfo HuevistaData::*curve;
        std::uint8_t HuevistaData::*flag;
    } cases[] = {
        {28, &HuevistaData::yrgbCurve, &HuevistaData::yrgbCurveOn},
        {29, &HuevistaData::redCurve, &HuevistaData::rgbCurvesOn},
        {31, &HuevistaData::blueCurve, &HuevistaData::rgbCurvesOn},
        {32, &HuevistaData::hueCurve, &HuevistaData::hslCurvesOn},
        {34, &HuevistaData::lightCurve, &HuevistaData::hslCurvesOn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("parameter " + std::to_string(c.id));
        FxHost host(HuevistaFactory());
        auto instance = NewInstance(host);
        // The read itself succeeds but brings no object, unlike failParameterRead, which makes the
        // request fail.
        host.readCustomValueAsNil(c.id);
        HuevistaData data;
        FxError error;
        ASSERT_TRUE(PlugInOf(*instance)->getParameters(&data, host.currentTime(), &error)) << error.text();
        const SplineCurveInfo& curve = data.*c.curve;
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(curve.x[i], 0.0);
            EXPECT_EQ(curve.y[i], 0.0);
        }
        EXPECT_EQ(data.*c.flag, 1);
        // Red and blue share one flag, as do hue and light, so the sum is 1 whichever curve is
        // missing; a second tool switching on would make it 2.
        EXPECT_EQ(data.yrgbCurveOn + data.rgbCurvesOn + data.hslCurvesOn, 1) << "only that curve's tool";
    }
}

// A file that cannot be opened gives an empty string, which the caller then reports as the missing
// message.
std::string ReadLog(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A camera whose pack does not load is logged with the loader's message, and that side has no
// camera; the state is still produced.
TEST(PlugInStateReads, APackThatDoesNotLoadIsLoggedAndThatSideHasNoCamera) {
    // The process id keeps test processes that run at the same time from sharing one log file.
    const std::filesystem::path log =
        std::filesystem::temp_directory_path() / ("huevista-state-log-" + std::to_string(::getpid()) + ".txt");
    const struct {
        const char* name;
        const char* source;
        const char* target;
        int sourceID, targetID;
    } cases[] = {
        {"target", "2", "77", 2, 1},
        {"source", "77", "3", 1, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FxHost host(HuevistaFactory());
        auto instance = NewInstance(host);
        Set(host, *instance, "3", c.source);
        Set(host, *instance, "5", c.target);
        Set(host, *instance, "7", "0.5");
        shrResetLogForTesting();
        shrSetLogFileName(log.c_str());
        HuevistaData data;
        FxError error;
        // The result is kept and checked only after the log is reset and the file removed, because
        // a failing ASSERT would leave the test and skip that clean-up.
        const bool ok = PlugInOf(*instance)->getParameters(&data, host.currentTime(), &error);
        shrResetLogForTesting();
        const std::string text = ReadLog(log);
        std::filesystem::remove(log);
        ASSERT_TRUE(ok) << error.text();
        const std::size_t at = text.find("Could not load camera profile: ");
        ASSERT_NE(at, std::string::npos) << text;
        // The loader's message follows on the same line.
        EXPECT_GT(text.find('\n', at), at + std::strlen("Could not load camera profile: ")) << text;
        EXPECT_EQ(data.sourceCameraID, c.sourceID);
        EXPECT_EQ(data.targetCameraID, c.targetID);
        EXPECT_EQ(data.targetDataRange, 2);
        EXPECT_EQ(data.targetPackLoaded + data.cameraMatchOn + data.sourceRangeConvert + data.targetRangeConvert, 0);
        // Exposure was set to 0.5. With only a source pack both flags are on, as there is no match
        // to wait for; with no source pack both are off.
        EXPECT_EQ(data.exposureBeforeMatch, data.exposureOn);
    }
}

}  // namespace
