/*
 * Makes plug-in instances inside a test host and compares the parameters they register with one
 * expected table, kExpected, which the success and failure tests share. createInstance hands back
 * an instance whose parameters already exist, while newInstance leaves them out, so the failure
 * tests break one thing on the host and then call addParametersWithError themselves. Numeric
 * values are read back through NumberAt, custom ones through the retrieval interface. Table order
 * is creation order, so moving a row also changes the counts in the failure cases.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/host/fx_parameter_apis.h"
#include "plugin/fx_version_number.h"
#include "state_record/value_holders/fx_curve.h"
#include "state_record/value_holders/spline_curve_data2.h"
#include "tests/plugin/plugin_test_support.h"

namespace {

using namespace plugintest;

// The hue limits are compared with plain equality, so this has to be the very double the plug-in
// registers, not a rounded one.
constexpr double kPi = 3.141592653589793;
using K = HostParameterKind;

// One row per parameter. Fields that a kind does not use are filled with 0 and are not compared:
// limits and step count only for the two slider kinds, so the 6 in the popup's row is not checked
// here.
struct Expected {
    std::uint32_t id;
    const char* name;
    HostParameterKind kind;
    double defaultValue;  // numbers; custom values are checked apart
    double minimum, maximum, delta;
    std::uint32_t flags;
};

// The whole parameter set, in creation order.
const Expected kExpected[] = {
    {1, "", K::Custom, 0, 0, 0, 0, 0x861},
    {2, "ShowWindow", K::PushButton, 0, 0, 0, 0, 0},
    {40, "Export LUT", K::PopupMenu, 0, 0, 6, 0, 1},
    {3, "Source Camera", K::IntSlider, 1, 1, 5000, 1, 0},
    {4, "Source Range", K::Toggle, 1, 0, 0, 0, 0},
    {5, "Target Camera", K::IntSlider, 1, 1, 5000, 1, 0},
    {6, "Target Range", K::Toggle, 1, 0, 0, 0, 0},
    {7, "Exposure", K::FloatSlider, 0, -4, 4, 0.1, 0},
    {8, "Temperature", K::FloatSlider, 0, -4000, 4000, 0.1, 0},
    {9, "Tint", K::FloatSlider, 0, -100, 100, 0.1, 0},
    {10, "CST Only", K::Toggle, 0, 0, 0, 0, 0},
    {11, "Apply Output Transform", K::Toggle, 0, 0, 0, 0, 0},
    {41, "Project Color Space", K::IntSlider, 0, 0, 100, 1, 0},
    {12, "False Color Type", K::IntSlider, -1, -1, 100, 1, 0},
    {13, "False Color Index", K::IntSlider, 0, 0, 100, 1, 0},
    {15, "CC Shad Hue", K::FloatSlider, 0, -kPi, kPi, 0.1, 0},
    {16, "CC Shad Amount", K::FloatSlider, 0, 0, 1, 0.1, 0},
    {17, "CC Mids Hue", K::FloatSlider, 0, -kPi, kPi, 0.1, 0},
    {18, "CC Mids Amount", K::FloatSlider, 0, 0, 1, 0.1, 0},
    {19, "CC Highs Hue", K::FloatSlider, 0, -kPi, kPi, 0.1, 0},
    {20, "CC Highs Amount", K::FloatSlider, 0, 0, 1, 0.1, 0},
    {24, "Saturation", K::FloatSlider, 100, 0, 200, 0.1, 0},
    {21, "Lift", K::FloatSlider, 0.5, 0, 1, 0.01, 0},
    {22, "Gamma", K::FloatSlider, 0.5, 0, 1, 0.01, 0},
    {23, "Gain", K::FloatSlider, 0.5, 0, 1, 0.01, 0},
    {25, "Black Point", K::FloatSlider, 0, 0, 1, 0.01, 0},
    {26, "Mid Point", K::FloatSlider, 0.5, 0, 1, 0.01, 0},
    {27, "hite Point", K::FloatSlider, 1, 0, 1, 0.01, 0},
    {35, "UI_CameraParams", K::Custom, 0, 0, 0, 0, 33},
    {37, "UI_LGGParams", K::Custom, 0, 0, 0, 0, 33},
    {36, "UI_CCParams", K::Custom, 0, 0, 0, 0, 33},
    {38, "UI_LevelsParams", K::Custom, 0, 0, 0, 0, 33},
    {28, "YRGB Curve", K::Custom, 0, 0, 0, 0, 33},
    {29, "RED Curve", K::Custom, 0, 0, 0, 0, 33},
    {30, "GREEN Curve", K::Custom, 0, 0, 0, 0, 33},
    {31, "BLUE Curve", K::Custom, 0, 0, 0, 0, 33},
    {32, "HUE Curve", K::Custom, 0, 0, 0, 0, 33},
    {33, "SAT Curve", K::Custom, 0, 0, 0, 0, 33},
    {34, "LIGHT Curve", K::Custom, 0, 0, 0, 0, 33},
};

// Reads a parameter at time 0 and widens int, bool or double to double, so one table column serves
// every numeric kind; true becomes 1. A missing value or another type gives NAN, which equals
// nothing, so the caller's EXPECT_EQ fails instead of passing against a default of 0.
double NumberAt(const FxHostInstance& instance, std::uint32_t id) {
    const auto value = instance.valueAt(id, CMTimeMake(0, 1));
    if (!value) return NAN;
    if (const int* i = std::get_if<int>(&*value)) return *i;
    if (const bool* b = std::get_if<bool>(&*value)) return *b ? 1 : 0;
    if (const double* d = std::get_if<double>(&*value)) return *d;
    return NAN;
}

TEST(PlugInParameters, CreationOrderIdsNamesDefaultsAndLimits) {
    FxHost host(HuevistaFactory());
    FxError error;
    auto instance = host.createInstance(&error);
    ASSERT_NE(instance, nullptr) << error.text();
    const auto parameters = instance->parameters();
    // Must stop the test on a mismatch, because the loop indexes kExpected with the instance's own
    // count.
    ASSERT_EQ(parameters.size(), std::size(kExpected));
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const Expected& e = kExpected[i];
        const HostParameterInfo& p = parameters[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(p.parameterID, e.id);
        EXPECT_EQ(p.name, e.name);
        EXPECT_EQ(p.kind, e.kind);
        EXPECT_EQ(p.flags, e.flags);
        // The slider's travel is the same as the allowed range, so both pairs are held against one
        // minimum and maximum.
        if (e.kind == K::IntSlider || e.kind == K::FloatSlider) {
            EXPECT_EQ(p.parameterMin, e.minimum);
            EXPECT_EQ(p.parameterMax, e.maximum);
            EXPECT_EQ(p.sliderMin, e.minimum);
            EXPECT_EQ(p.sliderMax, e.maximum);
            EXPECT_EQ(p.delta, e.delta);
        }
        if (e.kind != K::Custom && e.kind != K::PushButton) {
            EXPECT_EQ(NumberAt(*instance, e.id), e.defaultValue);
        }
    }
}

TEST(PlugInParameters, TheExportPopupHasSevenEntriesFromSelectSize) {
    FxHost host(HuevistaFactory());
    auto instance = host.createInstance(nullptr);
    const auto popup = instance->parameter(40);
    ASSERT_TRUE(popup);
    const std::vector<std::string> entries = {"Select Size", "16 cubed", "17 cubed", "32 cubed",
                                              "33 cubed",    "64 cubed", "65 cubed"};
    EXPECT_EQ(popup->menuEntries, entries);
    // Index 0 is "Select Size", so a new instance has no cube size chosen.
    EXPECT_EQ(NumberAt(*instance, 40), 0);
}

TEST(PlugInParameters, CustomDefaultsAreTheVersionAndTheNeutralCurves) {
    FxHost host(HuevistaFactory());
    auto instance = host.createInstance(nullptr);
    auto* get = instance->apiManager()->apiForProtocol<FxParameterRetrievalAPI_v6>();
    const FxVersionNumber version(1, 2, 2);
    // These five carry a version object, not a curve; its default has to equal 1.2.2 by isEqual,
    // whichever object the host hands back.
    for (std::uint32_t id : {1u, 35u, 36u, 37u, 38u}) {
        std::shared_ptr<FxCustomParameterValue> value;
        ASSERT_TRUE(get->getCustomParameterValue(&value, id, CMTimeMake(0, 1)));
        EXPECT_TRUE(version.isEqual(value.get())) << id;
    }
    for (std::uint32_t id = 28; id <= 34; ++id) {
        std::shared_ptr<FxCustomParameterValue> value;
        ASSERT_TRUE(get->getCustomParameterValue(&value, id, CMTimeMake(0, 1)));
        // Stops on a null value or another class before CurveOf reads it.
        ASSERT_NE(dynamic_cast<FxCurve*>(value.get()), nullptr) << id;
        SplineCurveInfo expected;
        // Ids 28 to 31 start from the type 0 curve and 32 to 34 from type 1; id 31, for example,
        // still takes 0.
        SplineCurveData2::ResetSplineType(&expected, id <= 31 ? 0 : 1);
        const SplineCurveInfo curve = FxCurve::CurveOf(value.get());
        // A byte comparison covers all points at once and is stricter than ==, since 0.0 and -0.0
        // differ here.
        EXPECT_EQ(std::memcmp(&curve, &expected, sizeof curve), 0) << id;
    }
}

TEST(PlugInParameters, AMissingCreationInterfaceIsCode14) {
    FxHost host(HuevistaFactory());
    host.setAPIMissing(FxProtocol::FxParameterCreationAPI_v5);
    auto instance = host.newInstance(nullptr);
    FxError error;
    // The missing interface is noticed before anything is created, hence the empty parameter list
    // below.
    EXPECT_FALSE(instance->plugIn()->addParametersWithError(&error));
    EXPECT_EQ(error.domain, FxPlugErrorDomain);
    EXPECT_EQ(error.code, 14);
    EXPECT_EQ(error.localizedFailureReason, "Unable to retrieve FxParameteCreationAPI_v5");
    EXPECT_TRUE(instance->parameters().empty());
    // The caller may pass no error object; the failure is then told by the return value alone.
    EXPECT_FALSE(instance->plugIn()->addParametersWithError(nullptr));
}

// The first creation that fails ends the set with code 5 and its text; what came before stays.
TEST(PlugInParameters, AFailedCreationIsCode5WithItsText) {
    struct Case {
        std::uint32_t failingID;
        const char* description;
        // Equals the row index of failingID in kExpected: 41 is the thirteenth row, so 12
        // parameters exist when it fails.
        std::size_t createdBefore;
    } cases[] = {
        {1, "Unable to add Logo UI", 0},
        {2, "Unable to add show ui button parameter!", 1},
        {40, "Unable to add export menu!", 2},
        {7, "Unable to add Exposure slider", 7},
        {4, "Unable to add Source Range toggle", 4},
        {41, "Unable to add Project Color Space slider", 12},
        {27, "Unable to add hite Point slider", 27},
        {35, "Unable to add UI_CameraParams custom param", 28},
        {34, "Unable to add LIGHT Curve custom param", 38},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        FxHost host(HuevistaFactory());
        host.failParameterCreation(c.failingID);
        auto instance = host.newInstance(nullptr);
        FxError error;
        EXPECT_FALSE(instance->plugIn()->addParametersWithError(&error));
        EXPECT_EQ(error.domain, FxPlugErrorDomain);
        EXPECT_EQ(error.code, 5);
        EXPECT_EQ(error.localizedDescription, c.description);
        const auto created = instance->parameters();
        ASSERT_EQ(created.size(), c.createdBefore);
        // What remains has to be exactly the leading rows of the table, in order; the size check
        // above keeps the index in range.
        for (std::size_t i = 0; i < created.size(); ++i) EXPECT_EQ(created[i].parameterID, kExpected[i].id);
    }
}

}  // namespace
