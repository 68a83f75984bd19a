// The effect's parameters: their creation order, ids, names, defaults, limits and flags.

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host/fx_parameter_apis.h"
#include "plugin/fx_huevista_plugin.h"
#include "plugin/fx_version_number.h"
#include "plugin/parameter_ids.h"
#include "plugin/parameter_names.h"
#include "state_record/huevista_version.h"
#include "state_record/value_holders/fx_curve.h"
#include "state_record/value_holders/spline_curve_data2.h"

namespace {

// The hue rows run from -kPi to kPi, so a hue is an angle in radians and its slider covers one
// full turn around zero.
constexpr double kPi = 3.141592653589793;

// Picks the creation call a row gets in addParametersWithError, and with it which columns of the
// row are read. Version, Curve and HSLCurve share one call and differ only in the default value
// object.
enum class Creation { Logo, ShowWindow, ExportMenu, IntSlider, Toggle, FloatSlider, Version, Curve, HSLCurve };

// One parameter to create. Sliders use the same range for the parameter and the slider.
struct ParameterRow {
    // getParameters reads the values back through these same id constants, so a row must keep the
    // id that its reader asks for.
    std::uint32_t id;
    Creation creation;
    // For the export menu this row holds the entries joined by '|', not the label.
    int nameRow;  // row of g_strs; unused by the three parameters with literal names
    // Kept as a double for every kind: integer sliders and the menu cast it to int, and toggles
    // test it against 0. Custom parameters ignore it, since their default is an object.
    double defaultValue;
    // The false colour type goes down to -1, a value that getParameters takes as off.
    double minimum;
    double maximum;
    // Integer sliders cast the step to int, so a fraction would be cut off: 0.1 would become 0.
    // Their rows therefore hold 1.
    double delta;
    std::uint32_t flags;
};

// In creation order.
constexpr ParameterRow kParameterRows[] = {
    {kParamLogo, Creation::Logo, 0, 0, 0, 0, 0, 0x861},
    {kParamShowWindow, Creation::ShowWindow, 0, 0, 0, 0, 0, 0},
    {kParamExportLUT, Creation::ExportMenu, 38, 0, 0, 0, 0, 1},
    {kParamSourceCamera, Creation::IntSlider, 2, 1, 1, 5000, 1, 0},
    {kParamSourceRange, Creation::Toggle, 3, 1, 0, 0, 0, 0},
    {kParamTargetCamera, Creation::IntSlider, 4, 1, 1, 5000, 1, 0},
    {kParamTargetRange, Creation::Toggle, 5, 1, 0, 0, 0, 0},
    {kParamExposure, Creation::FloatSlider, 6, 0.0, -4.0, 4.0, 0.1, 0},
    {kParamTemperature, Creation::FloatSlider, 7, 0.0, -4000.0, 4000.0, 0.1, 0},
    {kParamTint, Creation::FloatSlider, 8, 0.0, -100.0, 100.0, 0.1, 0},
    {kParamCSTOnly, Creation::Toggle, 9, 0, 0, 0, 0, 0},
    {kParamOutputTransform, Creation::Toggle, 10, 0, 0, 0, 0, 0},
    {kParamProjectColorSpace, Creation::IntSlider, 11, 0, 0, 100, 1, 0},
    {kParamFalseColorType, Creation::IntSlider, 12, -1, -1, 100, 1, 0},
    {kParamFalseColorIndex, Creation::IntSlider, 13, 0, 0, 100, 1, 0},
    {kParamCCShadHue, Creation::FloatSlider, 14, 0.0, -kPi, kPi, 0.1, 0},
    {kParamCCShadAmount, Creation::FloatSlider, 15, 0.0, 0.0, 1.0, 0.1, 0},
    {kParamCCMidsHue, Creation::FloatSlider, 16, 0.0, -kPi, kPi, 0.1, 0},
    {kParamCCMidsAmount, Creation::FloatSlider, 17, 0.0, 0.0, 1.0, 0.1, 0},
    {kParamCCHighsHue, Creation::FloatSlider, 18, 0.0, -kPi, kPi, 0.1, 0},
    {kParamCCHighsAmount, Creation::FloatSlider, 19, 0.0, 0.0, 1.0, 0.1, 0},
    {kParamSaturation, Creation::FloatSlider, 23, 100.0, 0.0, 200.0, 0.1, 0},
    {kParamLift, Creation::FloatSlider, 20, 0.5, 0.0, 1.0, 0.01, 0},
    {kParamGamma, Creation::FloatSlider, 21, 0.5, 0.0, 1.0, 0.01, 0},
    {kParamGain, Creation::FloatSlider, 22, 0.5, 0.0, 1.0, 0.01, 0},
    {kParamBlackPoint, Creation::FloatSlider, 24, 0.0, 0.0, 1.0, 0.01, 0},
    {kParamMidPoint, Creation::FloatSlider, 25, 0.5, 0.0, 1.0, 0.01, 0},
    {kParamWhitePoint, Creation::FloatSlider, 26, 1.0, 0.0, 1.0, 0.01, 0},
    {kParamUICameraParams, Creation::Version, 34, 0, 0, 0, 0, 33},
    {kParamUILGGParams, Creation::Version, 36, 0, 0, 0, 0, 33},
    {kParamUICCParams, Creation::Version, 35, 0, 0, 0, 0, 33},
    {kParamUILevelsParams, Creation::Version, 37, 0, 0, 0, 0, 33},
    {kParamYRGBCurve, Creation::Curve, 27, 0, 0, 0, 0, 33},
    {kParamRedCurve, Creation::Curve, 28, 0, 0, 0, 0, 33},
    {kParamGreenCurve, Creation::Curve, 29, 0, 0, 0, 0, 33},
    {kParamBlueCurve, Creation::Curve, 30, 0, 0, 0, 0, 33},
    {kParamHueCurve, Creation::HSLCurve, 31, 0, 0, 0, 0, 33},
    {kParamSatCurve, Creation::HSLCurve, 32, 0, 0, 0, 0, 33},
    {kParamLightCurve, Creation::HSLCurve, 33, 0, 0, 0, 0, 33},
};

// Cuts the string at each '|': "A|B" gives two entries, "A||B" gives an empty one in the middle, a
// '|' at the very end adds none, and an empty string gives an empty list. The pointer must not be
// null, because std::string is built from it directly.
std::vector<std::string> SplitMenuEntries(const char* joined) {
    std::vector<std::string> entries;
    std::stringstream stream{std::string(joined)};
    for (std::string entry; std::getline(stream, entry, '|');) entries.push_back(entry);
    return entries;
}

// The format must hold exactly one %s. A text longer than 1199 characters is cut, because snprintf
// keeps the last byte of the buffer for the terminator.
std::string FailureText(const char* format, const char* name) {
    char text[1200];
    std::snprintf(text, sizeof text, format, name);
    return text;
}

// The spline type must agree with the one getParameters passes to IsDefaultSplineType when it
// decides whether a curve stage is on: 0 for the YRGB, red, green and blue curves, 1 for the hue,
// saturation and light curves.
std::shared_ptr<FxCurve> DefaultCurve(int splineType) {
    SplineCurveInfo curve;
    SplineCurveData2::ResetSplineType(&curve, splineType);
    return FxCurve::initWithCurve(&curve);
}

}  // namespace

// Walks kParameterRows from top to bottom and stops at the first parameter the host refuses.
// Nothing here removes the ones created before it, so a false result can leave a partial set
// behind.
bool FxHuevistaPlugIn::addParametersWithError(FxError* error) {
    // The locked pointer is held until the function returns, because creationAPI is a raw pointer
    // obtained from that manager.
    std::shared_ptr<PROAPIAccessing> apiManager = _apiManager.lock();
    auto* creationAPI = apiManager ? apiManager->apiForProtocol<FxParameterCreationAPI_v5>() : nullptr;
    if (creationAPI == nullptr) {
        FxStoreErrorFailureReason(error, kFxError_APIUnavailable, "Unable to retrieve FxParameteCreationAPI_v5");
        return false;
    }

    // One version object serves as the default of the logo and of the four Version rows.
    const auto version =
        FxVersionNumber::initWithMajor(kHuevistaVersion.major, kHuevistaVersion.minor, kHuevistaVersion.build);
    // Each curve default is built once and handed to several rows: this one to four, the next one
    // to three.
    const auto curveDefault = DefaultCurve(0);
    const auto hslCurveDefault = DefaultCurve(1);

    for (const ParameterRow& row : kParameterRows) {
        const char* name = GetStringPtr(row.nameRow);
        // Starts as false, so a row whose kind matched no case would be reported as a failure
        // rather than skipped.
        bool created = false;
        std::string failure;
        switch (row.creation) {
            case Creation::Logo:
                // The id of this row is the one for which createViewForParameterID builds the
                // inspector view.
                created = creationAPI->addCustomParameterWithName("", row.id, version, row.flags);
                failure = "Unable to add Logo UI";
                break;
            case Creation::ShowWindow:
                // The action holds the instance weakly: a press that comes after the instance has
                // gone does nothing.
                created = creationAPI->addPushButtonWithName(
                    "ShowWindow", row.id,
                    [self = weak_from_this()] {
                        if (const auto plugIn = self.lock()) plugIn->showWindow();
                    },
                    row.flags);
                failure = "Unable to add show ui button parameter!";
                break;
            case Creation::ExportMenu:
                created = creationAPI->addPopupMenuWithName("Export LUT", row.id, static_cast<int>(row.defaultValue),
                                                            SplitMenuEntries(name), row.flags);
                failure = "Unable to add export menu!";
                break;
            case Creation::IntSlider: {
                const int value = static_cast<int>(row.defaultValue);
                const int minimum = static_cast<int>(row.minimum), maximum = static_cast<int>(row.maximum);
                // The limits go in twice, first for the parameter and then for the slider. The
                // source camera row, for instance, passes 1, 5000, 1, 5000 with a step of 1.
                created = creationAPI->addIntSliderWithName(name, row.id, value, minimum, maximum, minimum, maximum,
                                                            static_cast<int>(row.delta), row.flags);
                failure = FailureText("Unable to add %s slider", name);
                break;
            }
            case Creation::Toggle:
                // The two range rows hold 1 and so start switched on, which getParameters reads as
                // full-range code values. The other toggles hold 0 and start off.
                created = creationAPI->addToggleButtonWithName(name, row.id, row.defaultValue != 0, row.flags);
                failure = FailureText("Unable to add %s toggle", name);
                break;
            case Creation::FloatSlider:
                created = creationAPI->addFloatSliderWithName(name, row.id, row.defaultValue, row.minimum, row.maximum,
                                                              row.minimum, row.maximum, row.delta, row.flags);
                failure = FailureText("Unable to add %s slider", name);
                break;
            case Creation::Version:
            case Creation::Curve:
            case Creation::HSLCurve: {
                // Held through the base type so that one call serves all three kinds. The version
                // is the starting choice, and the two tests below replace it for curve rows.
                std::shared_ptr<const FxCustomParameterValue> value = version;
                if (row.creation == Creation::Curve) value = curveDefault;
                if (row.creation == Creation::HSLCurve) value = hslCurveDefault;
                created = creationAPI->addCustomParameterWithName(name, row.id, value, row.flags);
                failure = FailureText("Unable to add %s custom param", name);
                break;
            }
        }
        // Every case prepares its failure text whether or not the call succeeded, and the text is
        // used only here.
        if (!created) {
            FxStoreErrorDescription(error, kFxError_InvalidParameter, failure);
            return false;
        }
    }
    return true;
}
