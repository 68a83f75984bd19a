// The host's inspector with the real effect, its control window and the sample data: cameras
// chosen in the inspector reach the plug-in, the control window's camera selector and the
// rendered picture; values the control window writes show in the inspector.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "app/huevista_startup.h"
#include "command_line/command_session.h"
#include "command_line/image_files.h"
#include "global_record/gd_huevista.h"
#include "global_record/global_data.h"
#include "global_record/popup_controller_factory.h"
#include "platform/host/host_frame_render.h"
#include "platform/host/host_inspector.h"
#include "platform/host/qt_remote_window.h"
#include "platform/ui/main_queue.h"
#include "plugin/parameter_ids.h"
#include "tests/command_line/window_session_suite.h"
#include "window/camera_selector.h"
#include "window/camera_selector_panel.h"
#include "window/camera_settings_panel.h"
#include "window/popup_controller.h"
#include "window/popup_view.h"

namespace {

using hvtest::WaitUntil;

// The mean absolute difference of two frames of the same size, over every channel.
double MeanDifference(const HostFrame& a, const HostFrame& b) {
    const std::vector<float> x = a.toRGBAFloat(), y = b.toRGBAFloat();
    if (x.size() != y.size() || x.empty()) return -1;
    double sum = 0;
    for (std::size_t i = 0; i < x.size(); ++i) sum += std::fabs(double(x[i]) - double(y[i]));
    return sum / double(x.size());
}

// One application and one effect session for the suite (the process has one global record), the
// control window opened from the inspector before each test.
class InspectorSession : public hvtest::WindowSessionSuite {
protected:
    QPushButton* button(std::uint32_t id) const { return inspector->row(id)->findChild<QPushButton*>(); }
    template <class W>
    W* widget(std::uint32_t id) const {
        return inspector->row(id)->findChild<W*>();
    }
    HostFrame render() const {
        std::string message;
        ImageFiles* files = LoadImageFiles(&message);
        EXPECT_TRUE(files) << message;
        std::optional<ImageFile> image;
        if (files) image = files->read(chart(), HostPixelFormat::RGBA32F, &message);
        EXPECT_TRUE(image) << message;
        if (!image) return HostFrame(1, 1, HostPixelFormat::RGBA32F);
        const HostFrame source = std::move(image->frame);
        FrameRenderOptions options;
        options.time = CommandTime();
        FxError error;
        std::optional<HostFrame> frame = RenderFrameInTiles(session->instance(), source, options, &error);
        EXPECT_TRUE(frame) << error.text();
        return frame ? *frame : source;
    }
    std::size_t delivered(std::uint32_t id) const {
        const auto events = session->instance().events();
        return std::size_t(std::count_if(events.begin(), events.end(), [id](const HostEvent& e) {
            return e.kind == HostEvent::Kind::ChangeDelivered && e.parameterID == id;
        }));
    }
};

TEST_F(InspectorSession, CamerasChosenInTheInspectorReachTheControlWindowAndThePicture) {
    CameraSelectorPanel* selector = controller()->popupView()->camSelectorPanel();
    ASSERT_LT(selector->srcProfileID(), 2);  // no camera chosen: the selector has nothing to offer
    const HostFrame before = render();

    // Typed into the camera boxes (Sony FX6 and ARRI ALEXA Mini of the sample data).
    session->instance().clearEvents();
    widget<QSpinBox>(kParamSourceCamera)->setValue(12);
    widget<QSpinBox>(kParamTargetCamera)->setValue(21);
    ASSERT_TRUE(WaitUntil([&] { return selector->srcProfileID() == 12 && selector->tgtProfileID() == 21; }));
    EXPECT_EQ(selector->srcCameraSelectBox->make(), QStringLiteral("Sony"));
    EXPECT_EQ(selector->srcCameraSelectBox->model(), QStringLiteral("FX6"));
    EXPECT_EQ(selector->tgtCameraSelectBox->model(), QStringLiteral("ALEXA Mini"));
    session->host().drain();
    EXPECT_EQ(delivered(kParamSourceCamera), 1u);
    EXPECT_EQ(delivered(kParamTargetCamera), 1u);

    const HostFrame matched = render();
    EXPECT_GT(MeanDifference(before, matched), 0.005);

    // With the cameras chosen, exposure changes the picture.
    widget<QDoubleSpinBox>(kParamExposure)->setValue(1.0);
    ASSERT_TRUE(WaitUntil([&] { return controller()->popupView()->camSettingsPanel()->exposure() == 1.0; }));
    const HostFrame exposed = render();
    EXPECT_GT(MeanDifference(matched, exposed), 0.005);

    // Undone in the inspector, the choices leave the control window and the picture as they were.
    QPushButton* undo = inspector->findChild<QPushButton*>("undo");
    for (int i = 0; i < 3; ++i) undo->click();
    ASSERT_TRUE(WaitUntil([&] { return selector->srcProfileID() == 1 && selector->tgtProfileID() == 1; }));
    session->host().drain();
    EXPECT_EQ(MeanDifference(before, render()), 0.0);
}

TEST_F(InspectorSession, AValueTheControlWindowWritesShowsInTheInspector) {
    CameraSettingsPanel* settings = controller()->popupView()->camSettingsPanel();
    session->instance().clearEvents();
    settings->exposureText->setText(QStringLiteral("-1.5"));
    emit settings->exposureText->editingFinished();  // the user pressed Return
    ASSERT_TRUE(WaitUntil([&] { return widget<QDoubleSpinBox>(kParamExposure)->value() == -1.5; }));

    // The control window's write, inside its action and outside any undo group, is a step of the
    // host's undo of its own.
    const auto events = session->instance().events();
    const auto write = std::find_if(events.begin(), events.end(), [](const HostEvent& e) {
        return e.kind == HostEvent::Kind::ParameterWritten && e.parameterID == kParamExposure;
    });
    ASSERT_NE(write, events.end());
    EXPECT_EQ(write->openActions, 1);
    ASSERT_TRUE(session->instance().canUndo());
    EXPECT_EQ(session->instance().undoNames().back(), "Exposure");

    // Put back from the inspector, so the window follows too.
    widget<QDoubleSpinBox>(kParamExposure)->setValue(0.0);
    ASSERT_TRUE(WaitUntil([&] { return settings->exposure() == 0.0; }));
}

}  // namespace
