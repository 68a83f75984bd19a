// Undo and redo of the control window's drags through the real program: huevista window on the
// sample data, driven as a user drives it (a drag of each kind in the control window, Undo and Redo
// by key in either window and by the viewer's buttons), with the values the host holds and the
// state of the Undo and Redo buttons printed after each gesture. Pictures after an undo are left
// in the build folder (screenshots/) for a person to look at.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>

#include "platform/ui/y_up.h"
#include "tests/command_line/huevista_process.h"
#include "tests/command_line/sample_data_suite.h"
#include "tests/support/control_window_probes.h"
#include "tests/support/window_nib_in_process.h"
#include "window/camera_settings_panel.h"
#include "window/color_balls_box.h"
#include "window/color_correction_panel.h"
#include "window/curve_panel.h"
#include "window/geometry/levels_geometry.h"
#include "window/gradient_slider_cell.h"
#include "window/hsl_curve_panel.h"
#include "window/levels_panel.h"
#include "window/levels_slider_view.h"
#include "window/popup_view.h"

namespace {

// Where each kind of drag goes in the control window's content, every section open, taken from
// the window's own nib in this process: "drag:X,Y:X,Y:X,Y".
struct Gestures {
    std::string temperature, saturation, wheel, curve, levels, hsl;
};

std::string Point(QPoint p) { return std::to_string(p.x()) + "," + std::to_string(p.y()); }

std::string DragThrough(std::initializer_list<QPoint> points) {
    std::string text = "drag";
    for (QPoint p : points) text.append(":").append(Point(p));
    return text;
}

Gestures MeasureGestures() {
    const hvtest::WindowNibInProcess nib("window_undo_tests");
    PopupView* popup = &nib.popup();
    Gestures g;

    // A slider: a press on its groove at 30 % jumps the knob there, then the drag to 70 %.
    const auto slider = [&](QWidget* s) {
        const int y = s->height() / 2;
        return DragThrough({s->mapTo(popup, QPoint(s->width() * 3 / 10, y)), s->mapTo(popup, QPoint(s->width() / 2, y)),
                            s->mapTo(popup, QPoint(s->width() * 7 / 10, y))});
    };
    g.temperature = slider(popup->camSettingsPanel()->temperatureSlider);
    g.saturation = slider(popup->colorPanel()->saturationSlider);

    // The mid-tones knob, at the wheel's centre while its amount is 0, dragged up and right.
    ColorBallsBox* box = popup->colorPanel()->colorBalls;
    const auto centre = box->centerPoints()[1];
    const QPoint knob = box->mapTo(popup, QPoint(int(centre.x), int(box->height() - centre.y)));
    g.wheel = DragThrough({knob, knob + QPoint(15, -10), knob + QPoint(30, -20)});

    // A point inserted on the neutral RGB curve and pulled up.
    CurveView* curve = popup->curvePanel()->curveView;
    const auto onCurve = [&](double x, double y) {
        const QRectF c = curve->canvasRect();
        const QPointF qt = ui::yUp(QPointF(c.x() + x * c.width(), c.y() + y * c.height()), curve->height());
        return curve->mapTo(popup, qt.toPoint());
    };
    g.curve = DragThrough({onCurve(0.5, 0.5), onCurve(0.52, 0.6), onCurve(0.55, 0.7)});

    // The white handle of the levels, pulled to the left.
    LevelsSliderView* levels = popup->levelsPanel()->levelSliderView;
    const QPoint white =
        levels->mapTo(popup, QPoint(int(levels_geometry::grab_x(1.0, levels->width())), levels->height() / 2));
    g.levels = DragThrough({white, white + QPoint(-20, 0), white + QPoint(-40, 0)});

    // A point inserted on the flat hue curve and pulled up.
    HSLCurveView* hsl = popup->hslPanel()->curveView;
    const auto onHSL = [&](double x, double displayY) {
        const QRectF c = hsl->canvasRect();
        const QPointF qt = ui::yUp(QPointF(c.x() + x * c.width(), c.y() + displayY * c.height()), hsl->height());
        return hsl->mapTo(popup, qt.toPoint());
    };
    g.hsl = DragThrough({onHSL(0.4, 0.5), onHSL(0.41, 0.6), onHSL(0.42, 0.7)});
    return g;
}

// The lines "NAME=VALUE" and "history: ..." in the order printed.
std::vector<std::string> Lines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.find('=') != std::string::npos || line.rfind("history:", 0) == 0) lines.push_back(line);
    return lines;
}

class WindowUndo : public hvtest::SampleDataSuite {
protected:
    hvtest::ProcessResult window(std::vector<std::string> arguments) const {
        std::map<std::string, std::string> settings = suiteSettings({{"QT_QPA_PLATFORM", "offscreen"}});
        settings.emplace("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1");
        settings.emplace("XDG_CONFIG_HOME", work.file("config"));
        arguments.insert(arguments.begin(), {"window", "--in", chart(), "--quit-after", "200"});
        return hvtest::RunCapturing(HUEVISTA_PATH, arguments, settings);
    }
    static std::string screenshots() {
        const std::string folder = std::string(HUEVISTA_BINARY_DIR) + "/screenshots";
        std::filesystem::create_directories(folder);
        return folder;
    }
};

// Each kind of drag, then Undo by key in the control window and Redo by key in the viewer: the
// value goes back to what it was and forward again, and the buttons say what can be done.
TEST_F(WindowUndo, EachKindOfDragIsOneStepUndoneAndRedoneByKeyInEitherWindow) {
    const Gestures g = MeasureGestures();
    struct Kind {
        const char* what;
        std::string drag;
        std::vector<std::string> parameters;  // what the drag writes
    };
    const std::vector<Kind> kinds = {
        {"slider", g.saturation, {"Saturation"}},
        {"wheel", g.wheel, {"CC Mids Amount", "CC Mids Hue"}},
        {"curve point", g.curve, {"YRGB Curve"}},
        {"levels", g.levels, {"hite Point"}},
        {"HSL point", g.hsl, {"HUE Curve", "SAT Curve", "LIGHT Curve"}},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.what);
        // The whole content of the control window at the end, after the last undo.
        std::string picture = screenshots() + "/undo_" + kind.what;
        std::replace(picture.begin(), picture.end(), ' ', '_');
        std::vector<std::string> arguments{
            "--panels-screenshot", picture + "_undone_panels.png", "--act", "open-panels", "--act", "history"};
        const auto printAll = [&] {
            for (const std::string& p : kind.parameters) arguments.insert(arguments.end(), {"--act", "print:" + p});
            arguments.insert(arguments.end(), {"--act", "history"});
        };
        printAll();  // before
        arguments.insert(arguments.end(), {"--act", kind.drag, "--act", "screenshot:" + picture + "_dragged.png"});
        printAll();  // after the drag
        arguments.insert(arguments.end(),
                         {"--act", "key:control:Ctrl+Z", "--act", "screenshot:" + picture + "_undone.png"});
        printAll();  // undone
        arguments.insert(arguments.end(), {"--act", "key:viewer:Shift+Ctrl+Z"});
        printAll();  // redone
        arguments.insert(arguments.end(), {"--act", "key:viewer:Ctrl+Z"});
        printAll();  // undone again, from the viewer
        const hvtest::ProcessResult result = window(arguments);
        ASSERT_EQ(result.status, 0) << result.err;
        const std::vector<std::string> lines = Lines(result.out);
        const std::size_t n = kind.parameters.size() + 1;  // values and the history line per stage
        ASSERT_EQ(lines.size(), 1 + 5 * n) << result.out;
        EXPECT_EQ(lines[0], "history: undo off, redo off");
        const auto stage = [&](int i) {
            return std::vector<std::string>(lines.begin() + 1 + i * n, lines.begin() + 1 + (i + 1) * n);
        };
        const auto values = [&](int i) {
            std::vector<std::string> v = stage(i);
            v.pop_back();
            return v;
        };
        EXPECT_NE(values(1), values(0)) << "the drag changed nothing";
        EXPECT_EQ(stage(1).back(), "history: undo on, redo off");
        EXPECT_EQ(values(2), values(0));
        EXPECT_EQ(stage(2).back(), "history: undo off, redo on");
        EXPECT_EQ(values(3), values(1));
        EXPECT_EQ(stage(3).back(), "history: undo on, redo off");
        EXPECT_EQ(values(4), values(0));
        EXPECT_EQ(stage(4).back(), "history: undo off, redo on");
    }
}

// A camera chosen in the inspector, then a Temperature drag in the control window: the viewer's
// Undo takes back the drag first and the camera next, and the window and the picture follow back
// to what they showed before the drag.
TEST_F(WindowUndo, InspectorAndWindowEditsAreUndoneInTheOrderMade) {
    const Gestures g = MeasureGestures();
    const std::string folder = screenshots();
    const std::string chosen = folder + "/undo_1_camera_chosen.png",
                      dragged = folder + "/undo_2_temperature_dragged.png", undone = folder + "/undo_3_drag_undone.png",
                      both = folder + "/undo_4_camera_undone.png";
    for (const std::string& file : {chosen, dragged, undone, both}) std::filesystem::remove(file);
    const hvtest::ProcessResult result = window({
        "--choose", "Source Camera=12",
        "--choose", "Target Camera=21",
        "--act",    "open-panels",
        "--act",    "screenshot:" + chosen,
        "--act",    "print:Target Camera",
        "--act",    "print:Temperature",
        "--act",    g.temperature,
        "--act",    "leave",
        "--act",    "screenshot:" + dragged,
        "--act",    "print:Target Camera",
        "--act",    "print:Temperature",
        "--act",    "click:undo",
        "--act",    "screenshot:" + undone,
        "--act",    "print:Target Camera",
        "--act",    "print:Temperature",
        "--act",    "history",
        "--act",    "click:undo",
        "--act",    "screenshot:" + both,
        "--act",    "print:Target Camera",
        "--act",    "print:Temperature",
        "--act",    "history",
    });
    ASSERT_EQ(result.status, 0) << result.err;
    SCOPED_TRACE(result.out);
    const std::vector<std::string> lines = Lines(result.out);
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], "Target Camera=21");
    EXPECT_EQ(lines[2], "Target Camera=21");
    EXPECT_NE(lines[3], lines[1]) << "the drag changed nothing";
    EXPECT_EQ(lines[4], "Target Camera=21");  // the drag is undone first
    EXPECT_EQ(lines[5], lines[1]);
    EXPECT_EQ(lines[6], "history: undo on, redo on");
    EXPECT_EQ(lines[7], "Target Camera=1");  // then the choice of the camera
    EXPECT_EQ(lines[8], lines[1]);
    EXPECT_EQ(lines[9], "history: undo on, redo on");  // the source camera is still to undo

    // After the undo the viewer's picture (within 640 pixels at its left) and the control window
    // (the right 450 pixels) are as they were before the drag.
    const QImage before(QString::fromStdString(chosen)), during(QString::fromStdString(dragged)),
        after(QString::fromStdString(undone));
    ASSERT_FALSE(before.isNull());
    ASSERT_EQ(before.size(), after.size());
    ASSERT_EQ(before.size(), during.size());
    const QRect frame(0, 0, 640, before.height()), control(before.width() - 450, 0, 450, before.height());
    EXPECT_FALSE(before.copy(frame) == during.copy(frame)) << "the drag did not change the picture";
    EXPECT_FALSE(before.copy(control) == during.copy(control)) << "the drag did not change the window";
    EXPECT_TRUE(before.copy(frame) == after.copy(frame)) << "the picture did not follow the undo";
    EXPECT_TRUE(before.copy(control) == after.copy(control)) << "the window did not follow the undo";
}

// The keys as a window system delivers them: under a real X server (Xvfb) when one can be started.
TEST_F(WindowUndo, TheKeysWorkUnderARealXServer) {
    const std::string xvfbRun = "/usr/bin/xvfb-run";
    if (!std::filesystem::exists(xvfbRun)) GTEST_SKIP() << "xvfb-run is not installed";
    const Gestures g = MeasureGestures();
    std::map<std::string, std::string> settings = suiteSettings({{"QT_QPA_PLATFORM", "xcb"}});
    settings.emplace("XDG_CONFIG_HOME", work.file("config"));
    const hvtest::ProcessResult result = hvtest::RunCapturing(xvfbRun,
                                                              {"-a",
                                                               HUEVISTA_PATH,
                                                               "window",
                                                               "--quit-after",
                                                               "200",
                                                               "--act",
                                                               "open-panels",
                                                               "--act",
                                                               g.saturation,
                                                               "--act",
                                                               "print:Saturation",
                                                               "--act",
                                                               "key:control:Ctrl+Z",
                                                               "--act",
                                                               "print:Saturation",
                                                               "--act",
                                                               "history",
                                                               "--act",
                                                               "key:viewer:Shift+Ctrl+Z",
                                                               "--act",
                                                               "print:Saturation",
                                                               "--act",
                                                               "history"},
                                                              settings);
    ASSERT_EQ(result.status, 0) << result.err;
    SCOPED_TRACE(result.out);
    const std::vector<std::string> lines = Lines(result.out);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_NE(lines[0], "Saturation=100");
    EXPECT_EQ(lines[1], "Saturation=100");
    EXPECT_EQ(lines[2], "history: undo off, redo on");
    EXPECT_EQ(lines[3], lines[0]);
    EXPECT_EQ(lines[4], "history: undo on, redo off");
}

// With nothing to undo or redo, the greyed-out buttons and their keys change nothing.
TEST_F(WindowUndo, NothingToUndoChangesNothing) {
    const hvtest::ProcessResult result = window({"--act", "history", "--act", "key:control:Ctrl+Z", "--act",
                                                 "click:redo", "--act", "print:Saturation", "--act", "history"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(Lines(result.out), (std::vector<std::string>{"history: undo off, redo off", "Saturation=100",
                                                           "history: undo off, redo off"}));
}

// The values the program opens on (given with --set) are the project, not edits: there is
// nothing to undo until the user edits something.
TEST_F(WindowUndo, ValuesGivenOnTheCommandLineAreNotUndone) {
    const hvtest::ProcessResult result =
        window({"--set", "Target Camera=21", "--set", "Saturation=120", "--act", "history", "--act",
                "key:control:Ctrl+Z", "--act", "print:Saturation", "--act", "print:Target Camera"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(Lines(result.out),
              (std::vector<std::string>{"history: undo off, redo off", "Saturation=120", "Target Camera=21"}));
}

}  // namespace
