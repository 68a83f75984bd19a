// The mouse wheel and typed values in both windows of huevista window, through the real program on
// the sample data, driven as a user drives it: the wheel over any control scrolls what holds it
// and changes nothing; text typed into a value field that is no number is refused; once a value
// is entered, the Undo and Redo keys work in its field as anywhere else.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPoint>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <sstream>

#include "tests/command_line/huevista_process.h"
#include "tests/command_line/sample_data_suite.h"
#include "tests/support/window_nib_in_process.h"
#include "window/black_popup_button_cell.h"
#include "window/camera_advanced_panel.h"
#include "window/camera_selector.h"
#include "window/camera_selector_panel.h"
#include "window/camera_settings_panel.h"
#include "window/color_balls_box.h"
#include "window/color_correction_panel.h"
#include "window/curve_panel.h"
#include "window/curve_view.h"
#include "window/gradient_slider_cell.h"
#include "window/hdr_panel.h"
#include "window/hover_button.h"
#include "window/hsl_curve_panel.h"
#include "window/hsl_curve_view.h"
#include "window/levels_panel.h"
#include "window/levels_slider_view.h"
#include "window/popup_view.h"

namespace {

namespace fs = std::filesystem;

const std::string kXvfbRun = "/usr/bin/xvfb-run";

// A control of the control window and where it is in the window's content, every section open.
struct Place {
    std::string what;
    std::string at;  // "X,Y"
};

// The middles of the control window's controls of every kind, measured in the window's own nib.
std::vector<Place> ControlWindowPlaces() {
    const hvtest::WindowNibInProcess nib("window_input_tests");
    PopupView* popup = &nib.popup();
    const auto middle = [&](const char* what, QWidget* control) {
        const QPoint p = control->mapTo(popup, control->rect().center());
        return Place{what, std::to_string(p.x()) + "," + std::to_string(p.y())};
    };
    CameraSettingsPanel* settings = popup->camSettingsPanel();
    ColorCorrectionPanel* colour = popup->colorPanel();
    return {
        middle("Target Model popup", popup->camSelectorPanel()->tgtCameraSelectBox->modelPopup),
        middle("Source Profile popup", popup->camSelectorPanel()->srcCameraSelectBox->profilePopup),
        middle("Project Color Space popup", popup->hdrPanel()->projectColorSpaceSelection),
        middle("CST Only switch", popup->camAdvancedPanel()->cst_BTN),
        middle("Exposure slider", settings->exposureSlider),
        middle("Exposure field", settings->exposureText),
        middle("Exposure reset", settings->resetExposure),
        middle("Apply Rec.709 check box", settings->outputTxEnable),
        middle("HSL curve", popup->hslPanel()->curveView),
        middle("colour wheels", colour->colorBalls),
        middle("wheel field", colour->colorBalls->midTxt),
        middle("Saturation slider", colour->saturationSlider),
        middle("RGB curve", popup->curvePanel()->curveView),
        middle("levels", popup->levelsPanel()->levelSliderView),
    };
}

// A value field of either window: the gesture that types into it (the text is added) and the
// parameter it writes.
struct Field {
    std::string name, gesture, parameter;
};

// The value fields of both windows: every field of the control window, measured in its nib, and a
// box of each kind in the inspector.
std::vector<Field> ValueFields() {
    const hvtest::WindowNibInProcess nib("window_input_tests");
    PopupView* popup = &nib.popup();
    const auto control = [&](const char* name, QWidget* field, const char* parameter) {
        const QPoint p = field->mapTo(popup, field->rect().center());
        return Field{name, "type:control:" + std::to_string(p.x()) + "," + std::to_string(p.y()) + ":", parameter};
    };
    CameraSettingsPanel* settings = popup->camSettingsPanel();
    ColorBallsBox* wheels = popup->colorPanel()->colorBalls;
    return {
        control("ExposureField", settings->exposureText, "Exposure"),
        control("TemperatureField", settings->temperatureText, "Temperature"),
        control("TintField", settings->tintText, "Tint"),
        control("SaturationField", popup->colorPanel()->saturationText, "Saturation"),
        control("ShadowsField", wheels->shadowsTxt, "Lift"),
        control("MidtonesField", wheels->midTxt, "Gamma"),
        control("HighlightsField", wheels->highlightTxt, "Gain"),
        {"InspectorFloatBox", "type:inspector:Exposure:", "Exposure"},
        {"InspectorIntBox", "type:inspector:Project Color Space:", "Project Color Space"},
    };
}

// The lines of the program's output that start with prefix, in order.
std::vector<std::string> LinesStartingWith(const std::string& out, const std::string& prefix) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    return lines;
}

// "scrolled: control Y of MAX, inspector Y of MAX"
struct Scrolled {
    int control = -1, controlMax = -1, inspector = -1, inspectorMax = -1;
};
Scrolled ParseScrolled(const std::string& line) {
    Scrolled s;
    std::sscanf(line.c_str(), "scrolled: control %d of %d, inspector %d of %d", &s.control, &s.controlMax, &s.inspector,
                &s.inspectorMax);
    return s;
}

class WindowInput : public hvtest::SampleDataSuite {
protected:
    // The program on the test chart with the cameras of a project already open (nothing to undo),
    // exported cubes going to a folder of the test's own.
    // Under a real X server (xvfb-run) when asked, else on the offscreen display.
    hvtest::ProcessResult window(std::vector<std::string> arguments, bool realXServer = false) const {
        std::map<std::string, std::string> settings =
            suiteSettings({{"QT_QPA_PLATFORM", realXServer ? "xcb" : "offscreen"}});
        settings.emplace("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1");
        settings.emplace("XDG_CONFIG_HOME", work.file("config"));
        settings.emplace("XDG_DESKTOP_DIR", desktop());
        arguments.insert(arguments.begin(), {"window", "--in", chart(), "--set", "Source Camera=12", "--set",
                                             "Target Camera=21", "--quit-after", "200"});
        if (!realXServer) return hvtest::RunCapturing(HUEVISTA_PATH, arguments, settings);
        arguments.insert(arguments.begin(), {"-a", HUEVISTA_PATH});
        return hvtest::RunCapturing(kXvfbRun, arguments, settings);
    }
    std::string desktop() const { return work.file("Desktop"); }
    static std::string screenshots() {
        const std::string folder = std::string(HUEVISTA_BINARY_DIR) + "/screenshots";
        fs::create_directories(folder);
        return folder;
    }
};

// A notch of the wheel towards the user over each kind of control in both windows, the viewer
// short so that its inspector scrolls: each time the window scrolls down (unless it is at its
// end already), and in the end no value has changed, nothing is to undo and no cube was exported.
TEST_F(WindowInput, TheWheelOverAnyControlScrollsItsWindowAndChangesNothing) {
    struct Target {
        std::string what;
        std::string gesture;
        bool controlWindow;
    };
    std::vector<Target> targets;
    for (const Place& place : ControlWindowPlaces())
        targets.push_back({place.what, "wheel:control:" + place.at + ":-1", true});
    for (const auto& [parameter, part] : std::vector<std::pair<std::string, std::string>>{
             {"Export LUT", "menu"},
             {"Target Camera", "slider"},
             {"Target Camera", "box"},
             {"CC Highs Amount", "slider"},
             {"CC Highs Amount", "box"},
             {"Saturation", "name"},
             {"Source Range", "toggle"},
             {"ShowWindow", "button"},
             {"1", "view"},  // the effect's own view in the inspector
         })
        targets.push_back({parameter + " " + part, "wheel:inspector:" + parameter + ":" + part + ":-1", false});

    const std::string picture = screenshots() + "/wheel_over_controls.png";
    std::vector<std::string> arguments{"--resize-viewer", "800x360", "--act", "open-panels",
                                       "--act",           "values",  "--act", "scrolled"};
    for (const Target& target : targets)
        arguments.insert(arguments.end(), {"--act", target.gesture, "--act", "scrolled"});
    arguments.insert(arguments.end(), {"--act", "values", "--act", "history", "--act", "screenshot:" + picture});
    const hvtest::ProcessResult result = window(arguments);
    ASSERT_EQ(result.status, 0) << result.err;

    const std::vector<std::string> scrolled = LinesStartingWith(result.out, "scrolled:");
    ASSERT_EQ(scrolled.size(), targets.size() + 1) << result.out;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        SCOPED_TRACE(targets[i].what);
        const Scrolled before = ParseScrolled(scrolled[i]), after = ParseScrolled(scrolled[i + 1]);
        const int was = targets[i].controlWindow ? before.control : before.inspector;
        const int now = targets[i].controlWindow ? after.control : after.inspector;
        const int end = targets[i].controlWindow ? before.controlMax : before.inspectorMax;
        ASSERT_GT(end, 0) << "the window does not scroll: " << scrolled[i];
        EXPECT_TRUE(now > was || was == end) << scrolled[i] << " then " << scrolled[i + 1];
        // The other window stays where it was.
        EXPECT_EQ(targets[i].controlWindow ? after.inspector : after.control,
                  targets[i].controlWindow ? before.inspector : before.control);
    }

    // Every value as it was: the lines of the first "values" against those of the second.
    std::vector<std::string> values;
    std::istringstream in(result.out);
    for (std::string line; std::getline(in, line);)
        if (line.find('=') != std::string::npos) values.push_back(line);
    ASSERT_EQ(values.size() % 2, 0u);
    ASSERT_GT(values.size(), 40u) << result.out;
    const std::vector<std::string> first(values.begin(), values.begin() + values.size() / 2),
        second(values.begin() + values.size() / 2, values.end());
    EXPECT_EQ(first, second);
    EXPECT_EQ(LinesStartingWith(result.out, "undo steps:"), std::vector<std::string>{"undo steps:"});
    EXPECT_FALSE(fs::exists(desktop()) && !fs::is_empty(desktop())) << "a cube was exported";
}

// The number a field's text stands for: the whole text, spaces around it aside, one finite number
// in the C locale; nullopt for anything else.
std::optional<double> NumberIn(const std::string& text) {
    static const std::regex number(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$)");
    if (!std::regex_match(text, number)) return std::nullopt;
    const double value = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

// "field shows "BEFORE" then "AFTER""
std::pair<std::string, std::string> ParseShown(const std::string& line) {
    const std::size_t a = line.find('"'), b = line.find("\" then \""), c = line.rfind('"');
    if (a == std::string::npos || b == std::string::npos || c <= b + 8) return {};
    return {line.substr(a + 1, b - a - 1), line.substr(b + 8, c - b - 8)};
}

// Texts typed into each value field of both windows, each followed by Return. What the field
// shows as Return is pressed is what is entered: a number (shown afterwards in the field's own
// format, minus zero as zero), or, for text that is no number, nothing: the host's value stays,
// nothing is written (no undo step) and the field shows its value again. The control window's
// fields take any text; the inspector's boxes let only what can make a number be typed.
class WindowInputField : public WindowInput, public testing::WithParamInterface<std::string> {};

TEST_P(WindowInputField, EntersTheNumberItShowsAndRefusesTextThatIsNone) {
    const std::vector<Field> fields = ValueFields();
    const auto found = std::find_if(fields.begin(), fields.end(), [&](const Field& f) { return f.name == GetParam(); });
    ASSERT_NE(found, fields.end());
    const Field& field = *found;
    // "2" and "1" first, each a change; then texts that are no number, and numbers written oddly.
    const std::vector<std::string> texts = {"2",   "1",    "abc", "1,5",  "",   "1e400",
                                            "nan", "1.5x", "2 2", "  2 ", "-0", "1"};
    std::vector<std::string> arguments{"--act", "open-panels"};
    for (const std::string& text : texts)
        arguments.insert(arguments.end(),
                         {"--act", field.gesture + text, "--act", "print:" + field.parameter, "--act", "history"});
    const hvtest::ProcessResult result = window(arguments);
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> shown = LinesStartingWith(result.out, "field shows"),
                                   values = LinesStartingWith(result.out, field.parameter + "="),
                                   steps = LinesStartingWith(result.out, "undo steps:");
    ASSERT_EQ(shown.size(), texts.size()) << result.out;
    ASSERT_EQ(values.size(), texts.size()) << result.out;
    ASSERT_EQ(steps.size(), texts.size()) << result.out;
    ASSERT_NE(values[0], values[1]) << "typing a number changed nothing";
    for (std::size_t i = 1; i < texts.size(); ++i) {
        SCOPED_TRACE("\"" + texts[i] + "\" " + shown[i]);
        const auto [before, after] = ParseShown(shown[i]);
        if (field.gesture.rfind("type:control:", 0) == 0) {
            EXPECT_EQ(before, texts[i]) << "not typed as given";
        }
        const std::optional<double> entered = NumberIn(before), kept = NumberIn(after);
        ASSERT_TRUE(kept) << "the field shows no number";
        EXPECT_EQ(after.find('-'), std::string::npos) << "nothing here is below 0";
        EXPECT_EQ(values[i].find("=-"), std::string::npos) << values[i];
        if (entered) {
            const std::size_t point = after.find('.');
            const double step = point == std::string::npos ? 1.0 : std::pow(10.0, -double(after.size() - point - 1));
            EXPECT_NEAR(*kept, *entered, step / 2) << "not the number shown";
        } else {
            EXPECT_EQ(after, ParseShown(shown[i - 1]).second) << "the value it had is not shown";
            EXPECT_EQ(values[i], values[i - 1]);
        }
        // A step to undo exactly when the value changed.
        EXPECT_EQ(steps[i] != steps[i - 1], values[i] != values[i - 1]) << steps[i];
    }
    EXPECT_EQ(values[texts.size() - 3], values[0]) << "\"  2 \" is not 2";
}

// A value typed and entered leaves the field with focus and no unfinished edit: the Undo and Redo
// keys there undo and redo the entry through the host, as they do anywhere else. While a text is
// being typed (no Return yet), Undo is the field's own and the host's value stays.
TEST_P(WindowInputField, TheUndoKeysWorkThereOnceAValueIsEntered) {
    const std::vector<Field> fields = ValueFields();
    const auto found = std::find_if(fields.begin(), fields.end(), [&](const Field& f) { return f.name == GetParam(); });
    ASSERT_NE(found, fields.end());
    const Field& field = *found;
    const std::string window = field.gesture.rfind("type:control:", 0) == 0 ? "control" : "viewer";
    const std::string print = "print:" + field.parameter, undo = "key:" + window + ":Ctrl+Z";
    const std::string unfinished = "edit:" + field.gesture.substr(std::string("type:").size()) + "3";
    const hvtest::ProcessResult result = this->window({"--act", "open-panels",
                                                       "--act", print,
                                                       "--act", field.gesture + "2",
                                                       "--act", print,
                                                       "--act", undo,
                                                       "--act", print,
                                                       "--act", "key:" + window + ":Shift+Ctrl+Z",
                                                       "--act", print,
                                                       "--act", unfinished,
                                                       "--act", undo,
                                                       "--act", print});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> values = LinesStartingWith(result.out, field.parameter + "=");
    ASSERT_EQ(values.size(), 5u) << result.out;
    ASSERT_NE(values[1], values[0]) << "typing a number changed nothing";
    EXPECT_EQ(values[2], values[0]) << "not undone";
    EXPECT_EQ(values[3], values[1]) << "not redone";
    EXPECT_EQ(values[4], values[3]) << "an unfinished edit's Undo undid the host's last step";
}

// The same keys as a window system delivers them, under a real X server (Xvfb) when one can be
// started: in the control window's Exposure field and in the inspector's, each right after a
// value was typed and entered there.
TEST_F(WindowInput, TheUndoKeysWorkInAnEnteredFieldUnderARealXServer) {
    if (!fs::exists(kXvfbRun)) GTEST_SKIP() << "xvfb-run is not installed";
    const std::vector<Field> fields = ValueFields();
    const std::string exposureField = fields.front().gesture;
    ASSERT_EQ(fields.front().parameter, "Exposure");
    const hvtest::ProcessResult result = window({"--act", "open-panels",    "--act", exposureField + "2",
                                                 "--act", "print:Exposure", "--act", "key:control:Ctrl+Z",
                                                 "--act", "print:Exposure", "--act", "key:control:Shift+Ctrl+Z",
                                                 "--act", "print:Exposure", "--act", "type:inspector:Exposure:1",
                                                 "--act", "print:Exposure", "--act", "key:viewer:Ctrl+Z",
                                                 "--act", "print:Exposure", "--act", "key:viewer:Shift+Ctrl+Z",
                                                 "--act", "print:Exposure"},
                                                true);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(
        LinesStartingWith(result.out, "Exposure="),
        (std::vector<std::string>{"Exposure=2", "Exposure=0", "Exposure=2", "Exposure=1", "Exposure=2", "Exposure=1"}))
        << result.out;
}

INSTANTIATE_TEST_SUITE_P(BothWindows, WindowInputField,
                         testing::Values("ExposureField", "TemperatureField", "TintField", "SaturationField",
                                         "ShadowsField", "MidtonesField", "HighlightsField", "InspectorFloatBox",
                                         "InspectorIntBox"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
