// The self-drawing buttons, the dark scroller: pixel probes of their pictures.
#include "platform/ui/ns_color.h"
#include "tests/window/qt_test_environment.h"
#include "window/gray_scroller.h"
#include "window/hover_button.h"
#include "window/orange_button.h"
#include "window/small_black_button_nt.h"

#include <gtest/gtest.h>

namespace {

using testenv::alphaAt;
using testenv::grabbed;
using testenv::near;
using testenv::rgbAt;

// Inverting swaps fill and stroke with those of the opposite pressed state: plain unpressed is
// 0x707070 on 0x151515, inverted pressed is 0x151515 on 0x707070.
TEST(SmallBlackButtonNT, StatesPickTheirColours) {
    struct Case {
        bool inverted, pressed;
        unsigned fill, stroke, title;
    };
    for (const Case& c :
         {Case{false, false, 0x707070, 0x151515, 0x1A1A1A}, Case{false, true, 0x5E5E5E, 0x1A1A1A, 0x1A1A1A},
          Case{true, false, 0x1A1A1A, 0x5E5E5E, 0x707070}, Case{true, true, 0x151515, 0x707070, 0x707070}}) {
        const auto look = SmallBlackButtonNT::look(c.inverted, c.pressed);
        EXPECT_EQ(look.fill, c.fill);
        EXPECT_EQ(look.stroke, c.stroke);
        EXPECT_EQ(look.title, c.title);
    }
}

TEST(SmallBlackButtonNT, InvertedPressedFillsTheInnerShape) {
    SmallBlackButtonNT button;
    button.resize(80, 30);
    button.setInverted(true);
    button.setDown(true);
    button.awakeFromNib();
    const QImage picture = grabbed(button);
    EXPECT_EQ(rgbAt(picture, 40, 15), 0x151515u);
    // Eight pixels from the left edge the colour is the same as in the middle, so the fill spans
    // the shape and is not just a patch behind the title.
    EXPECT_EQ(rgbAt(picture, 8, 15), 0x151515u);
    button.setDown(false);
    EXPECT_EQ(rgbAt(grabbed(button), 40, 15), 0x1A1A1Au);
    // Outside the rounded corner nothing is drawn.
    EXPECT_EQ(alphaAt(picture, 0, 0), 0);
}

// Picture rows count downwards, so y = 38 probes the bottom of the gradient and y = 4 the top. The
// button covers columns 0 to 96 and rows 3 to 39.
TEST(OrangeButton, GradientRunsFromBottomToTopAndShadowFallsUpRight) {
    OrangeButton button;
    button.resize(100, 40);
    button.awakeFromNib();
    QImage picture = grabbed(button);
    // The button occupies the bottom-left (97 x 37); the inner gradient is 0xB26101 at its bottom.
    EXPECT_TRUE(near(picture, 50, 38, 0xB26101, 4));
    EXPECT_TRUE(near(picture, 50, 4, 0xD87908, 4));
    // The 3-point margin at the top and right holds only the shadow (black, alpha 0.2) or nothing.
    EXPECT_NEAR(alphaAt(picture, 97, 20), 51, 2);
    // Column 99 lies beyond the shadow, while column 97 is in it with alpha 0.2 x 255 = 51.
    EXPECT_EQ(alphaAt(picture, 99, 20), 0);
    EXPECT_EQ(alphaAt(picture, 50, 0), 0);
    // Both ends of the gradient must turn darker when pressed, so the same two points are probed
    // again.
    button.setDown(true);
    picture = grabbed(button);
    EXPECT_TRUE(near(picture, 50, 38, 0xAD5B19, 4));
    EXPECT_TRUE(near(picture, 50, 4, 0xD37401, 4));
}

TEST(HoverButton, DisabledDrawsNothingEnabledIsDimUntilTheMouseIsOver) {
    HoverButton button;
    button.resize(20, 24);
    button.awakeFromNib();
    EXPECT_FALSE(button.mouseIsOver());

    button.setEnabled(false);
    // The mouse is set as over the button as well, to show that being disabled wins over hovering.
    button.setMouseIsOver(true);
    QImage picture = grabbed(button);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) ASSERT_EQ(alphaAt(picture, x, y), 0) << x << ", " << y;

    button.setEnabled(true);
    button.setMouseIsOver(false);
    picture = grabbed(button);
    EXPECT_NEAR(alphaAt(picture, 8, 12), 128, 2);  // the image, inside (2, 5, 12, 14), at opacity 0.5
    // The image covers columns 2 to 13 and rows 5 to 18, so these two points lie just outside it,
    // on the left and below.
    EXPECT_EQ(alphaAt(picture, 1, 12), 0);
    EXPECT_EQ(alphaAt(picture, 8, 20), 0);

    button.setMouseIsOver(true);
    EXPECT_EQ(alphaAt(grabbed(button), 8, 12), 255);
    // Pressing under the mouse drops the image from full opacity back to half, 0.5 x 255 = 127.5.
    button.setDown(true);
    EXPECT_NEAR(alphaAt(grabbed(button), 8, 12), 128, 2);
}

TEST(GrayScroller, FillsItsWholeSlotWithTheDarkGround) {
    GrayScroller scroller;
    scroller.awakeFromNib();
    scroller.resize(12, 200);
    // With an empty range there is nothing to scroll. The probes take the corners, edge middles
    // and centre of the 12 x 200 slot, so a handle or border drawn there would show.
    scroller.setRange(0, 0);
    const QImage picture = grabbed(scroller);
    for (int y : {0, 100, 199})
        for (int x : {0, 6, 11}) EXPECT_EQ(rgbAt(picture, x, y), 0x161616u) << x << ", " << y;
    EXPECT_EQ(scroller.bgColor(), NSColor::rgb(0x161616, 1.0f));
}

}  // namespace
