// The control window with the bundle images that the build writes beside the program: every reset
// button, the logo and the inspector's version label drawn where they belong, and each colour
// wheel's reset icon resetting its own wheel when clicked where it is drawn.
#include <gtest/gtest.h>
#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "global_record/gd_huevista.h"
#include "global_record/global_data.h"
#include "tests/support/control_window_probes.h"
#include "tests/support/null_popup_controller.h"
#include "tools/bundle_images/bundle_images.h"
#include "window/backing_view.h"
#include "window/color_correction_panel.h"
#include "window/popup_button_view.h"
#include "window/popup_view.h"
#include "window/window_nib.h"

namespace {

// Shared by the controller, which appends to it, and the tests, which clear it before the action
// they examine.
std::vector<std::string> g_events;

struct RecordingController : hvtest::NullPopupController {
    void startUndoGroup(const std::string& name) override { g_events.push_back("start " + name); }
    void endUndoGroup(const std::string& name) override { g_events.push_back("end " + name); }
};

// QApplication takes the count by reference and goes on using the argument array, so both need to
// outlive it and have static storage.
int g_argc = 1;
char g_name[] = "window_bundle_tests";
char* g_argv[] = {g_name, nullptr};

// Prepares once what every test in the program needs. The order matters: the bundle folder and the
// settings path are set before any window code runs, the application exists before any widget, and
// the lifecycle functions are in place before the shared instance is first requested.
class ProgramBundle : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("HUEVISTA_BUNDLE_DIR", HUEVISTA_PROGRAM_BUNDLE_DIR, 1);
        ASSERT_TRUE(settings_.isValid());
        // Sends user settings in INI format to a temporary folder, so such settings neither come
        // from nor change the real user's.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings_.path());
        app_ = std::make_unique<QApplication>(g_argc, g_argv);
        // The first function allocates the record with a recording controller and returns true for
        // success. The second frees it and clears the pointer, so the record's lifetime follows
        // the instance's.
        GDHuevista::setLifecycle(
            [](GDHuevista& self) {
                self._data = new GlobalData();
                self._data->controller.store(std::make_shared<RecordingController>());
                return true;
            },
            [](GDHuevista& self) {
                delete self._data;
                self._data = nullptr;
            });
        ASSERT_NE(GDHuevista::sharedInstance(), nullptr);
    }
    // Destroys the application while the environment is being torn down, not later during static
    // destruction.
    void TearDown() override { app_.reset(); }

private:
    QTemporaryDir settings_;
    std::unique_ptr<QApplication> app_;
};

// Runs during static initialisation, before the tests start. Googletest takes ownership of the
// environment, so nothing here deletes it.
const auto* const registered = ::testing::AddGlobalTestEnvironment(new ProgramBundle);

using hvtest::describe;
using hvtest::inkBox;

// Gives each test a newly loaded window with every section open. Only root owns anything; popup
// and box are plain pointers into the window and must not be used after root is reset.
class ProgramBundleWindow : public ::testing::Test {
protected:
    void SetUp() override {
        nib = loadWindowNib();
        root.reset(nib.backingView);
        popup = nib.popupView;
        hvtest::openEverySection(*popup);
        box = popup->colorPanel()->colorBalls;
        g_events.clear();
    }

    WindowNib nib;
    std::unique_ptr<BackingView> root;
    PopupView* popup = nullptr;
    ColorBallsBox* box = nullptr;
};

TEST_F(ProgramBundleWindow, TheBuildWritesEveryBundleImageBesideTheProgram) {
    for (const bundleimages::BundleImage& expected : bundleimages::bundleImages()) {
        // A missing or undecodable file gives a null image. Beyond that only the size is compared,
        // not the pixels.
        const QImage written(QString(HUEVISTA_PROGRAM_BUNDLE_DIR) + "/" + expected.file);
        ASSERT_FALSE(written.isNull()) << expected.file.toStdString();
        EXPECT_EQ(written.size(), expected.image.size()) << expected.file.toStdString();
    }
}

TEST_F(ProgramBundleWindow, EveryResetButtonTheLogoAndTheWheelResetsAreDrawnInPlace) {
    const QImage picture = hvtest::contentPicture(*popup);
    EXPECT_TRUE(picture.save(QString(HUEVISTA_BINARY_DIR) + "/control_window_bundle_images.png"));
    hvtest::expectImagesInPlace(picture, *popup);
}

TEST_F(ProgramBundleWindow, EachWheelsResetIconResetsItsOwnWheelWhenClicked) {
    root->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
    ColorCorrectionPanel* panel = popup->colorPanel();
    // Scrolls the colour panel to the top of the viewport. The check below stops the test if the
    // scroll range was too short to bring it there.
    nib.scrollView->verticalScrollBar()->setValue(panel->y());
    QApplication::processEvents();
    ASSERT_EQ(panel->mapTo(nib.scrollView->viewport(), QPoint(0, 0)).y(), 0);

    const ColorBallInfo moved{{0.6, 1.0}, {0.5, 2.0}, {0.4, 3.0}};  // highlights, mid-tones, shadows
    panel->setBallInfo(moved);
    // No value here is the neutral 0.5, and no amount above is the neutral 0, so every reset is
    // visible in the numbers.
    panel->setLggInfo(LGGInfo{0.3, 0.6, 0.7});
    // Taken once, before any click; the positions of all three icons are read from this picture.
    const QImage picture = hvtest::contentPicture(*popup);

    // Index 0 is shadows with lift, 1 mid-tones with gamma, 2 highlights with gain. Going down
    // from 2, the click on wheel 1 should leave amounts 0.4, 0, 0 and values 0.3, 0.5, 0.5.
    for (int wheel = 2; wheel >= 0; --wheel) {
        g_events.clear();
        const QPointF centre = hvtest::drawnWheelResetCentre(picture, hvtest::wheelResetPoint(*popup, wheel));
        QTest::mouseClick(popup, Qt::LeftButton, {}, centre.toPoint());
        const ColorBallInfo balls = box->ballInfo();
        const LGGInfo lgg = box->lggInfo();
        const double amounts[3] = {balls.s[0], balls.m[0], balls.h[0]};
        const double values[3] = {lgg.lift, lgg.gamma, lgg.gain};
        const double movedAmounts[3] = {0.4, 0.5, 0.6};
        const double movedValues[3] = {0.3, 0.6, 0.7};
        for (int other = 0; other < 3; ++other) {
            // This wheel and the wheels reset before it are neutral, the others as they were.
            const bool reset = other >= wheel;
            EXPECT_NEAR(amounts[other], reset ? 0.0 : movedAmounts[other], 1e-9) << wheel << " " << other;
            EXPECT_NEAR(values[other], reset ? 0.5 : movedValues[other], 1e-9) << wheel << " " << other;
        }
        // One click must open and close exactly one undo group, so that a single undo brings the
        // wheel back.
        EXPECT_EQ(g_events, (std::vector<std::string>{"start ColorWheels", "end ColorWheels"})) << wheel;
    }
}

TEST(ProgramBundleInspector, TheLogoAndTheVersionLabelBesideItAreDrawnInTheView) {
    QWidget host;
    host.resize(380, 85);
    auto* view = new PopupButtonView(QRectF(0, 0, 380, 85), &host);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    // On the light ground of the viewer's inspector.
    constexpr int ground = 0xEF;
    QImage picture(view->size(), QImage::Format_RGB32);
    picture.fill(QColor(ground, ground, ground));
    // Draws without the window background, so the ground filled in above stays and inkBox can find
    // the drawing by its difference from it.
    view->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_TRUE(picture.save(QString(HUEVISTA_BINARY_DIR) + "/inspector_view_bundle_images.png"));

    // The logo, 285 wide and a quarter as high, 20 in from the left and 10 below the top.
    const QRect logo = inkBox(picture, QRect(0, 0, 312, 85), ground);
    EXPECT_NEAR(logo.left(), 20, 3) << describe(logo);
    EXPECT_NEAR(logo.right(), 293, 4) << describe(logo);
    EXPECT_NEAR(logo.top(), 10, 3) << describe(logo);
    EXPECT_NEAR(logo.bottom(), 80, 3) << describe(logo);

    // The label, 60 x 18, 12 right of the logo with its bottom 8 above the logo's bottom; inside the
    // view, with its text whole and drawn.
    QLabel* label = view->versionLabel();
    // Left edge: 20 + 285 + 12 = 317. The logo's bottom is 10 + 285 / 4 = 81.25; 8 above that is
    // 73.25, and 18 higher is 55.25, rounded to 55. The right edge, 377, stays within the 380 of
    // the view.
    EXPECT_EQ(label->geometry(), QRect(317, 55, 60, 18));
    EXPECT_TRUE(view->rect().contains(label->geometry()));
    EXPECT_LE(QFontMetricsF(label->font()).horizontalAdvance(label->text()), label->width());
    const QRect text = inkBox(picture, label->geometry(), ground);
    EXPECT_FALSE(text.isEmpty());
}

}  // namespace
