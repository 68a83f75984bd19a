// The window's layout: the nib's views, sections that stack and collapse, the open states written to
// the user defaults, and a picture of the whole window.
#include "platform/ui/user_defaults.h"
#include "tests/window/qt_test_environment.h"
#include "window/backing_view.h"
#include "window/camera_advanced_panel.h"
#include "window/camera_selector_panel.h"
#include "window/camera_settings_panel.h"
#include "window/color_correction_panel.h"
#include "window/curve_panel.h"
#include "window/hdr_panel.h"
#include "window/header_panel.h"
#include "window/hsl_curve_panel.h"
#include "window/levels_panel.h"
#include "window/popup_controller.h"
#include "window/popup_view.h"
#include "window/title_panel.h"
#include "window/window_nib.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Section = PopupView::Section;
constexpr int kSections = PopupView::sectionCount;
// Indexed by the section's integer value, so the order must follow the enum. The entries for HDR
// and camera advanced, 56 and 96, count towards the stack only once those sections are opened.
constexpr int kPanelHeights[kSections] = {192, 56, 96, 236, 300, 330, 310, 220};

// Gives each test a freshly loaded window over cleared defaults. The tests drive the sections
// through the popup view's toggles, then read back header text, geometry and stored keys. The
// window is not shown here; tests that need pixels or real window sizes show the root themselves.
class WindowLayout : public ::testing::Test {
protected:
    void SetUp() override {
        // Cleared before the nib loads, so a key or frame stored by an earlier test can neither
        // influence this window nor satisfy a check on a stored value.
        testenv::clearUserDefaults();
        nib = loadWindowNib();
        // The root takes ownership of the loaded tree. The view and the nib's other pointers are
        // borrowed from it and must not be used after the root is gone.
        root.reset(nib.backingView);
        view = nib.popupView;
    }
    static QVariant stored(const char* key) { return ui::standardUserDefaults()->value(key); }
    int headerY(Section s) const { return view->header(s)->geometry().y(); }

    WindowNib nib;
    std::unique_ptr<BackingView> root;
    PopupView* view = nullptr;
};

TEST_F(WindowLayout, TheNibConnectsEveryViewAtItsFixedSize) {
    EXPECT_EQ(root->size(), QSize(450, 800));
    ASSERT_NE(nib.scrollView, nullptr);
    EXPECT_EQ(nib.scrollView->widget(), view);
    // Asserted rather than expected, here and for headers and panels below, because later lines
    // dereference these pointers.
    ASSERT_NE(view->titlePanel, nullptr);
    for (int i = 0; i < kSections; ++i) {
        const auto s = static_cast<Section>(i);
        ASSERT_NE(view->header(s), nullptr) << i;
        ASSERT_NE(view->panel(s), nullptr) << i;
        EXPECT_NE(view->header(s)->hideText, nullptr);
        EXPECT_NE(view->header(s)->hideButton, nullptr);
        EXPECT_EQ(view->panel(s)->height(), kPanelHeights[i]) << i;
        EXPECT_EQ(view->panel(s)->width(), view->width()) << i;
    }
    EXPECT_NE(view->camSelectorPanel(), nullptr);
    EXPECT_NE(view->hdrPanel(), nullptr);
    EXPECT_NE(view->levelsPanel(), nullptr);
}

// Expects six sections open and two closed straight after loading, with no toggle called and
// nothing stored.
TEST_F(WindowLayout, AtLoadSectionsTwoAndThreeAreClosedAndEverythingStacksFromTheTop) {
    for (int i = 0; i < kSections; ++i) {
        const auto s = static_cast<Section>(i);
        const bool open = i != PopupView::hdr && i != PopupView::camAdv;
        EXPECT_EQ(view->isOpen(s), open) << i;
        EXPECT_EQ(view->header(s)->hideText->text(), open ? "Hide" : "Show") << i;
        // The window has not been shown, so isVisible() would be false for open panels too.
        // isHidden() reports the panel's own hidden state and tells the two apart.
        EXPECT_EQ(view->panel(s)->isHidden(), !open) << i;
        EXPECT_EQ(view->panel(s)->parentWidget(), view) << i;
    }
    // title 60, headers 26, open panels at their heights, one after the other.
    EXPECT_EQ(view->titlePanel->geometry(), QRect(0, 0, view->width(), 60));
    EXPECT_EQ(headerY(PopupView::camSel), 60);
    EXPECT_EQ(view->camSelectorPanel()->geometry().y(), 86);
    // A header takes 26 and an open panel its own height below it: 60 + 26 = 86, then 86 + 192 =
    // 278. HDR and camera advanced are closed, so the next two headers follow at steps of 26, at
    // 304 and 330.
    EXPECT_EQ(headerY(PopupView::hdr), 278);
    EXPECT_EQ(headerY(PopupView::camAdv), 304);
    EXPECT_EQ(headerY(PopupView::camSet), 330);
    EXPECT_EQ(view->camSettingsPanel()->geometry().y(), 356);
    EXPECT_EQ(headerY(PopupView::hsl), 592);
    // QRect::bottom() is the last row inside the rectangle, one less than y + height, hence the +
    // 1.
    EXPECT_EQ(view->levelsPanel()->geometry().bottom() + 1, view->height());
    // Comes to 1856. The closed panels' 56 and 96 are missing from the sum, but their headers are
    // among the eight.
    EXPECT_EQ(view->height(), 60 + 8 * 26 + 192 + 236 + 300 + 330 + 310 + 220);
}

// Opens and closes one section in the middle of the stack. Opening moves the next header from 330
// to 426 and grows the view from 1856 to 1952; closing must restore both exactly.
TEST_F(WindowLayout, TogglingASectionOpensItInPlaceAndWritesItsKey) {
    const int before = view->height();
    view->toggleCamAdv();
    EXPECT_TRUE(view->cameraAdvancedOpen());
    EXPECT_EQ(stored("CamAdvPanelOpen"), QVariant(true));
    EXPECT_EQ(view->header(PopupView::camAdv)->hideText->text(), "Hide");
    EXPECT_FALSE(view->camAdvancedPanel()->isHidden());
    EXPECT_EQ(view->camAdvancedPanel()->geometry().y(), 304 + 26);
    EXPECT_EQ(headerY(PopupView::camSet), 304 + 26 + 96);
    EXPECT_EQ(view->height(), before + 96);

    // A QPointer turns null when its widget is deleted, so the test can tell a hidden panel from a
    // destroyed one before touching it.
    QPointer<QWidget> panel = view->camAdvancedPanel();
    view->toggleCamAdv();
    EXPECT_EQ(stored("CamAdvPanelOpen"), QVariant(false));
    EXPECT_EQ(view->header(PopupView::camAdv)->hideText->text(), "Show");
    ASSERT_FALSE(panel.isNull());  // closed panels are hidden, never deleted
    EXPECT_TRUE(panel->isHidden());
    EXPECT_EQ(panel->parentWidget(), view);
    EXPECT_EQ(headerY(PopupView::camSet), 330);
    EXPECT_EQ(view->height(), before);
}

TEST_F(WindowLayout, EveryToggleWritesItsOwnKey) {
    // A lambda cannot capture a class member by name, so this local copy carries the pointer into
    // the table below.
    PopupView* v = view;
    struct Case {
        std::function<void()> toggle;
        const char* key;
        // The stored value expected after one toggle: false for a section that starts open, true
        // for HDR and camera advanced. It later picks out the sections that still need closing.
        bool afterFirstToggle;
    };
    const std::vector<Case> cases = {
        {[v] { v->toggleCamSel(); }, "CamSelPanelOpen", false}, {[v] { v->toggleHDR(); }, "HDRPanelOpen", true},
        {[v] { v->toggleCamAdv(); }, "CamAdvPanelOpen", true},  {[v] { v->toggleCamSet(); }, "CamSetPanelOpen", false},
        {[v] { v->toggleHSL(); }, "HSLPanelOpen", false},       {[v] { v->toggleColor(); }, "ColorPanelOpen", false},
        {[v] { v->toggleCurves(); }, "CurvePanelOpen", false},  {[v] { v->toggleLevels(); }, "LevelsPanelOpen", false},
    };
    // The toggles add up, as nothing is reset between cases. Each key is read right after its own
    // toggle.
    for (const Case& c : cases) {
        c.toggle();
        EXPECT_EQ(stored(c.key), QVariant(c.afterFirstToggle)) << c.key;
    }
    // Every section is now closed except HDR and camera advanced.
    for (const Case& c : cases)
        if (c.afterFirstToggle) c.toggle();
    // With every panel closed only the title and the headers take space: 60 + 208 = 268.
    EXPECT_EQ(view->height(), 60 + 8 * 26);
    for (int i = 0; i < kSections; ++i) EXPECT_TRUE(view->panel(static_cast<Section>(i))->isHidden()) << i;
}

TEST_F(WindowLayout, TheHeaderButtonsSendTheToggle) {
    root->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
    // The text and the button beside it drive the same toggle. HDR starts closed, so the first
    // click opens it and the second, on the other control, closes it.
    view->header(PopupView::hdr)->hideText->click();
    EXPECT_TRUE(view->hdrPanelOpen());
    view->header(PopupView::hdr)->hideButton->click();
    EXPECT_FALSE(view->hdrPanelOpen());
    EXPECT_EQ(stored("HDRPanelOpen"), QVariant(false));
}

TEST_F(WindowLayout, StoredOpenStatesAreNotReadBack) {
    // Both values are the opposite of the state at load, so reading either of them back would flip
    // a check below.
    ui::standardUserDefaults()->setValue("CamSelPanelOpen", false);
    ui::standardUserDefaults()->setValue("HDRPanelOpen", true);
    // The fixture's window was loaded before these values were stored, so only a second load can
    // show whether they are used.
    const WindowNib again = loadWindowNib();
    std::unique_ptr<BackingView> owner(again.backingView);
    EXPECT_TRUE(again.popupView->cameraSelectorOpen());
    EXPECT_FALSE(again.popupView->hdrPanelOpen());
}

// Feeds the stored frame first a string, then a real rectangle. The bad value comes first so that
// the untouched size, 450 x 800, can still be recognised.
TEST_F(WindowLayout, AStoredWindowFrameIsAppliedToAShownWindowAndUnreadableDataSkipped) {
    root->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
    ui::standardUserDefaults()->setValue("popupFrame", QString("not a rectangle"));
    view->loadGlobalPositionInfo();
    EXPECT_EQ(root->size(), QSize(450, 800));
    ui::standardUserDefaults()->setValue("popupFrame", QRectF(40, 50, 450, 640));
    view->loadGlobalPositionInfo();
    // The width is unchanged and the height drops from 800 to 640, which shows the frame was
    // applied. The position is not checked.
    EXPECT_EQ(root->size(), QSize(450, 640));
    // The defaults are shared through standardUserDefaults(), so the frame is taken out again
    // before the test ends.
    ui::standardUserDefaults()->remove("popupFrame");
}

// A single setController call has to reach all eight panels. They are checked one by one, since a
// panel that was skipped would not report its changes to this controller.
TEST_F(WindowLayout, TheControllerBecomesTheOwnerOfEveryPanel) {
    PopupController controller(nullptr);
    view->setController(&controller);
    EXPECT_EQ(view->controller(), &controller);
    EXPECT_EQ(view->camSelectorPanel()->owner(), &controller);
    EXPECT_EQ(view->hdrPanel()->owner(), &controller);
    EXPECT_EQ(view->camAdvancedPanel()->owner(), &controller);
    EXPECT_EQ(view->camSettingsPanel()->owner(), &controller);
    EXPECT_EQ(view->hslPanel()->owner(), &controller);
    EXPECT_EQ(view->colorPanel()->owner(), &controller);
    EXPECT_EQ(view->curvePanel()->owner(), &controller);
    EXPECT_EQ(view->levelsPanel()->owner(), &controller);
}

TEST_F(WindowLayout, ThePictureOfTheWholeWindow) {
    root->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
    const QImage picture = testenv::grabbed(*root);
    // Falls back to the current directory when the variable is unset, so the picture can also be
    // saved when the test is started by hand.
    const QString folder = qEnvironmentVariable("HUEVISTA_BINARY_DIR", QDir::currentPath());
    EXPECT_TRUE(picture.save(QDir(folder).filePath("control_window.png")));

    // The probes below use absolute pixel positions, which would land elsewhere in a picture of
    // another size.
    ASSERT_EQ(picture.size(), QSize(450, 800));
    // The root's dark ground (white 0.08) shows in the panels; headers are 0x262626 below their
    // top row; the scroller's slot is 0x161616.
    EXPECT_TRUE(testenv::near(picture, 200, 150, 0x141414, 1));
    // The first header starts at row 60. Skipping its top row and going 12 further down lands in
    // the middle of the remaining 25.
    EXPECT_TRUE(testenv::near(picture, 300, 60 + 1 + 12, 0x262626, 0));
    // White 0.08 is 0.08 * 255 = 20.4, or 0x14 per channel; the tolerance of 1 allows for
    // rounding.
    EXPECT_TRUE(testenv::near(picture, 300, 60, 0x141414, 1));
    EXPECT_TRUE(testenv::near(picture, 449, 790, 0x161616, 0));
    // The generated logo (0xE08010), 0.8 of the title's height, centred.
    EXPECT_TRUE(testenv::near(picture, 219, 30, 0xE08010, 2));
    // The logo is 0.8 * 60 = 48 high, which leaves 6 rows above it. Row 4 is therefore still
    // ground, while row 30 is inside the logo.
    EXPECT_TRUE(testenv::near(picture, 219, 4, 0x141414, 1));
}

TEST_F(WindowLayout, TheScrollerIsTwelveWideSoThePanelsShowTheirWholeWidth) {
    root->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
    ASSERT_NE(view->scroller, nullptr);
    EXPECT_EQ(view->scroller->width(), 12);
    // The viewport must be as wide as the view, 450 - 12 = 438, or the panels' right edge would be
    // cut off.
    EXPECT_EQ(nib.scrollView->viewport()->width(), view->width());
    EXPECT_EQ(view->width(), 438);
    // A header's last column is the header's own grey, the column after it the scroller's slot.
    const QImage picture = testenv::grabbed(*root);
    // Columns count from 0, so a 438-wide header ends at 437 and the slot begins at 438.
    EXPECT_TRUE(testenv::near(picture, 437, 60 + 1 + 12, 0x262626, 0));
    EXPECT_TRUE(testenv::near(picture, 438, 60 + 1 + 12, 0x161616, 0));
}

}  // namespace
