/*
 * Asks a bare plug-in instance, made without any parameters, for the fixed answers a host needs:
 * its property dictionary, the class behind each custom parameter id, and whether it wants a
 * histogram. No answer here depends on parameter values.
 */
#include <gtest/gtest.h>

#include "plugin/fx_version_number.h"
#include "state_record/value_holders/fx_curve.h"
#include "tests/plugin/plugin_test_support.h"

namespace {

using namespace plugintest;

TEST(PlugInProperties, SevenEntries) {
    FxHost host(HuevistaFactory());
    auto instance = host.newInstance(nullptr);
    ASSERT_NE(instance, nullptr);
    FxProperties properties;
    ASSERT_TRUE(instance->plugIn()->properties(&properties, nullptr));
    const FxProperties expected = {
        {"DesiredProcessingColorInfo", 2},   {"NeedsFullBuffer", 0},           {"MayRemapTime", 0},
        {"PixelTransformSupport", 1},        {"VariesWhenParamsAreStatic", 0}, {"ChangesOutputSize", 0},
        {"UsesNonmatchingTextureLayout", 0},
    };
    // The dictionaries are compared whole, so an extra entry fails as surely as a wrong value.
    EXPECT_EQ(properties, expected);
}

TEST(PlugInProperties, ANilDictionaryIsCode5) {
    FxHost host(HuevistaFactory());
    auto instance = host.newInstance(nullptr);
    FxError error;
    EXPECT_FALSE(instance->plugIn()->properties(nullptr, &error));
    EXPECT_EQ(error.domain, FxPlugErrorDomain);
    EXPECT_EQ(error.code, 5);
    EXPECT_EQ(error.localizedFailureReason, "properties pointer is nil");
    // This failure puts its text in the reason, unlike a failed parameter creation, which uses the
    // description.
    EXPECT_TRUE(error.localizedDescription.empty());
    EXPECT_FALSE(instance->plugIn()->properties(nullptr, nullptr));  // no error pointer: no crash
}

TEST(PlugInProperties, ClassForCustomParameterID) {
    FxHost host(HuevistaFactory());
    auto plugIn = host.newInstance(nullptr)->plugIn();
    for (std::uint32_t id : {28u, 29u, 30u, 31u, 32u, 33u, 34u}) {
        EXPECT_EQ(plugIn->classForCustomParameterID(id), &FxCurve::classInfo()) << id;
    }
    for (std::uint32_t id : {1u, 35u, 36u, 37u, 38u}) {
        EXPECT_EQ(plugIn->classForCustomParameterID(id), &FxVersionNumber::classInfo()) << id;
    }
    // Ids 2, 27, 40 and 41 exist but are not custom; the others belong to no parameter.
    for (std::uint32_t id : {0u, 2u, 14u, 27u, 39u, 40u, 41u, 42u, 1000u}) {
        EXPECT_EQ(plugIn->classForCustomParameterID(id), nullptr) << id;
    }
}

TEST(PlugInProperties, ANewInstanceWantsAHistogram) {
    FxHost host(HuevistaFactory());
    auto plugIn = PlugInOf(*host.newInstance(nullptr));
    EXPECT_TRUE(plugIn->histogramDataDirty());
    // Taking the request also clears the flag, so the plain query has to come first.
    EXPECT_TRUE(plugIn->takeHistogramRequest());
    EXPECT_FALSE(plugIn->histogramDataDirty());
}

}  // namespace
