// The inspector view: the logo and the version label laid out from the logo's aspect.
#include "window/popup_button_view.h"
#include "tests/window/qt_test_environment.h"

#include <gtest/gtest.h>
#include <QLabel>

namespace {

TEST(PopupButtonView, LaysTheLogoOutFromItsAspectWithTheLabelBesideIt) {
    // The test bundle's logo is 200 x 40; a logo four times as wide as high lays out the same way
    // as five times, by its own aspect: ih = 285 / 200 * 40 = 57.
    PopupButtonView view(QRectF(0, 0, 380, 85));
    EXPECT_EQ(view.logoFrame(), QRectF(20, 85 - 57 - 10, 285, 57));
    EXPECT_EQ(view.labelFrame(), QRectF(317, 18 + 8, 60, 18));
    // Placed from the bottom-left: the logo's top is 10 points below the view's top.
    EXPECT_EQ(view.logoView()->geometry().top(), 10);
    EXPECT_EQ(view.versionLabel()->text(), "ver. 1.22");
    EXPECT_TRUE(view.acceptsFirstMouse());
    EXPECT_FALSE(view.logoView()->pixmap().isNull());
}

}  // namespace
