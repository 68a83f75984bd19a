// The control window with the bundle images that the build writes beside the program: every reset
// button, the logo and the inspector's version label drawn where they belong, and each colour
// wheel's reset icon resetting its own wheel when clicked where it is drawn.
#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/gd_huevista.h"
#include "app/global_data.h"
#include "tests/support/null_popup_controller.h"
#include "tools/bundle_images/bundle_images.h"
#include "window/backing_view.h"
#include "window/color_balls_box.h"
#include "window/color_correction_panel.h"
#include "window/hover_button.h"
#include "window/popup_button_view.h"
#include "window/popup_view.h"
#include "window/title_panel.h"
#include "window/window_nib.h"

namespace {

std::vector<std::string> g_events;

struct RecordingController : hvtest::NullPopupController {
    void startUndoGroup(const std::string& name) override { g_events.push_back("start " + name); }
    void endUndoGroup(const std::string& name) override { g_events.push_back("end " + name); }
};

int g_argc = 1;
char g_name[] = "window_bundle_tests";
char* g_argv[] = {g_name, nullptr};

class ProgramBundle : public ::testing::Environment {
public:
    void SetUp() override
    {
        setenv("HUEVISTA_BUNDLE_DIR", HUEVISTA_PROGRAM_BUNDLE_DIR, 1);
        ASSERT_TRUE(settings_.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings_.path());
        app_ = std::make_unique<QApplication>(g_argc, g_argv);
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
    void TearDown() override { app_.reset(); }

private:
    QTemporaryDir settings_;
    std::unique_ptr<QApplication> app_;
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new ProgramBundle);

constexpr int kGround = 0x14;  // the window's dark ground, white 0.08

int brightness(QRgb p) { return std::max({qRed(p), qGreen(p), qBlue(p)}); }

// The bounding box of the pixels of `area` clearly apart from a grey ground in some channel.
QRect inkBox(const QImage& picture, const QRect& area, int ground = kGround)
{
    const auto apart = [ground](QRgb p) {
        return std::max({std::abs(qRed(p) - ground), std::abs(qGreen(p) - ground), std::abs(qBlue(p) - ground)}) > 40;
    };
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (picture.rect().contains(x, y) && apart(picture.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

std::string describe(const QRect& r)
{
    return QString::asprintf("(%d, %d, %d x %d)", r.x(), r.y(), r.width(), r.height()).toStdString();
}

// The whole content of the window on its dark ground, as the window shows it.
QImage contentPicture(PopupView& popup)
{
    QImage picture(popup.size(), QImage::Format_RGB32);
    picture.fill(QColor::fromRgbF(0.08f, 0.08f, 0.08f));
    popup.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return picture;
}

template <class View>
std::vector<View*> viewsOf(QWidget& root)
{
    std::vector<View*> views;
    for (QWidget* child : root.findChildren<QWidget*>())  // the views carry no meta-object of their own
        if (auto* view = dynamic_cast<View*>(child))
            views.push_back(view);
    return views;
}

class ProgramBundleWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        nib = loadWindowNib();
        root.reset(nib.backingView);
        popup = nib.popupView;
        for (int i = 0; i < PopupView::sectionCount; ++i)
            if (!popup->isOpen(static_cast<PopupView::Section>(i)))
                popup->toggle(static_cast<PopupView::Section>(i));
        box = popup->colorPanel()->colorBalls;
        g_events.clear();
    }

    // A wheel's reset point (the box's y-up coordinates) in the popup view's coordinates.
    QPoint resetPointInPopup(int wheel) const
    {
        const wheel_geometry::point p = box->resetPoints()[wheel];
        return box->mapTo(popup, QPoint(int(std::lround(p.x)), int(std::lround(box->height() - p.y))));
    }
    // The middle of a wheel's drawn reset icon, found in the picture around its reset point.
    static QPointF drawnIconCentre(const QImage& picture, QPoint near)
    {
        const QRect icon = inkBox(picture, QRect(near - QPoint(8, 10), QSize(17, 21)));
        return QRectF(icon).center();
    }

    WindowNib nib;
    std::unique_ptr<BackingView> root;
    PopupView* popup = nullptr;
    ColorBallsBox* box = nullptr;
};

TEST_F(ProgramBundleWindow, TheBuildWritesEveryBundleImageBesideTheProgram)
{
    for (const bundleimages::BundleImage& expected : bundleimages::bundleImages()) {
        const QImage written(QString(HUEVISTA_PROGRAM_BUNDLE_DIR) + "/" + expected.file);
        ASSERT_FALSE(written.isNull()) << expected.file.toStdString();
        EXPECT_EQ(written.size(), expected.image.size()) << expected.file.toStdString();
    }
}

TEST_F(ProgramBundleWindow, EveryResetButtonTheLogoAndTheWheelResetsAreDrawnInPlace)
{
    const QImage picture = contentPicture(*popup);
    EXPECT_TRUE(picture.save(QString(HUEVISTA_BINARY_DIR) + "/control_window_bundle_images.png"));

    // The panels' reset buttons: exposure, temperature, tint, HSL, saturation, all wheels, curves, levels.
    const std::vector<HoverButton*> buttons = viewsOf<HoverButton>(*popup);
    EXPECT_EQ(buttons.size(), 8u);
    for (HoverButton* button : buttons) {
        // The image fills the button's rectangle (2, 5, 12, 14) and nothing around it.
        const QRect icon(button->mapTo(popup, QPoint(2, 5)), QSize(12, 14));
        const QRect ink = inkBox(picture, icon.adjusted(-3, -3, 3, 3));
        ASSERT_FALSE(ink.isEmpty()) << "no reset image at " << describe(icon);
        EXPECT_TRUE(icon.adjusted(-1, -1, 1, 1).contains(ink)) << describe(ink) << " outside " << describe(icon);
        EXPECT_GE(ink.width(), 8) << describe(ink);
        EXPECT_GE(ink.height(), 8) << describe(ink);
    }

    // Each wheel's reset icon is centred on its reset point, the spot that a click resets.
    for (int wheel = 0; wheel < 3; ++wheel) {
        const QPoint reset = resetPointInPopup(wheel);
        const QPointF centre = drawnIconCentre(picture, reset);
        EXPECT_NEAR(centre.x(), reset.x(), 1.5) << "wheel " << wheel;
        EXPECT_NEAR(centre.y(), reset.y(), 1.5) << "wheel " << wheel;
    }

    // The logo: 0.8 of the title's height (48), four times as wide, centred in the 438 x 60 title:
    // (123, 6, 192 x 48). The image's ring starts at its left edge, its name ends a little short of
    // the right edge.
    const QRect logo = inkBox(picture, QRect(0, 0, popup->width(), popup->titlePanel->height()));
    EXPECT_NEAR(logo.left(), 123, 3) << describe(logo);
    EXPECT_NEAR(logo.right(), 307, 4) << describe(logo);
    EXPECT_NEAR(logo.top(), 6, 3) << describe(logo);
    EXPECT_NEAR(logo.bottom(), 53, 3) << describe(logo);
    // The hue ring at its left end: colourful on its rim, the ground in its middle.
    const QRgb rim = picture.pixel(147, 10);
    EXPECT_GT(std::max({qRed(rim), qGreen(rim), qBlue(rim)}) - std::min({qRed(rim), qGreen(rim), qBlue(rim)}), 100);
    EXPECT_LT(brightness(picture.pixel(147, 30)), kGround + 10);
}

TEST_F(ProgramBundleWindow, EachWheelsResetIconResetsItsOwnWheelWhenClicked)
{
    root->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
    ColorCorrectionPanel* panel = popup->colorPanel();
    nib.scrollView->verticalScrollBar()->setValue(panel->y());
    QApplication::processEvents();
    ASSERT_EQ(panel->mapTo(nib.scrollView->viewport(), QPoint(0, 0)).y(), 0);

    const ColorBallInfo moved{{0.6, 1.0}, {0.5, 2.0}, {0.4, 3.0}};  // highlights, mid-tones, shadows
    panel->setBallInfo(moved);
    panel->setLggInfo(LGGInfo{0.3, 0.6, 0.7});
    const QImage picture = contentPicture(*popup);

    for (int wheel = 2; wheel >= 0; --wheel) {
        g_events.clear();
        const QPointF centre = drawnIconCentre(picture, resetPointInPopup(wheel));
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
        EXPECT_EQ(g_events, (std::vector<std::string>{"start ColorWheels", "end ColorWheels"})) << wheel;
    }
}

TEST(ProgramBundleInspector, TheLogoAndTheVersionLabelBesideItAreDrawnInTheView)
{
    QWidget host;
    host.resize(380, 85);
    auto* view = new PopupButtonView(QRectF(0, 0, 380, 85), &host);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    // On the light ground of the viewer's inspector.
    constexpr int ground = 0xEF;
    QImage picture(view->size(), QImage::Format_RGB32);
    picture.fill(QColor(ground, ground, ground));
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
    EXPECT_EQ(label->geometry(), QRect(317, 55, 60, 18));
    EXPECT_TRUE(view->rect().contains(label->geometry()));
    EXPECT_LE(QFontMetricsF(label->font()).horizontalAdvance(label->text()), label->width());
    const QRect text = inkBox(picture, label->geometry(), ground);
    EXPECT_FALSE(text.isEmpty());
}

}  // namespace
