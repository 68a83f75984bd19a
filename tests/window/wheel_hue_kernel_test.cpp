// The colour wheels' hue agrees with the colour-wheel kernel: a knob dragged towards a colour of
// the wheel's picture makes a grey image take on that colour.
#include "gpu/kernel_params.h"
#include "platform/ui/nib_object.h"
#include "tests/kernels/kernel_harness.h"
#include "tests/window/qt_test_environment.h"
#include "tests/window/wheel_picture.h"
#include "tests/window/window_tools_environment.h"
#include "window/color_correction_panel.h"

#include <gtest/gtest.h>
#include <QTest>

#include <cmath>

namespace {

// Copies each report, because the pointer is only an argument of the call and the test reads the
// values after the drag.
struct LastBalls : ColorCorrectionOwner {
    ColorBallInfo balls{};
    void ballsChanged(ColorBallInfo* info) override { balls = *info; }
};

TEST(WheelHue, AKnobDraggedTowardsAColourPushesTheImageTowardsIt) {
    ASSERT_NE(wintest::record(), nullptr);
    LastBalls owner;  // outlives the panel
    QWidget host;
    host.resize(438, 330);
    auto* panel = new ColorCorrectionPanel(&host);
    panel->setGeometry(0, 0, 438, 330);
    ui::awakeFromNib(&host);
    panel->setOwner(&owner);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    ColorBallsBox* box = panel->colorBalls;

    // The centres have y growing upwards, Qt's mouse positions downwards: in a box 150 high, a
    // centre at y 100 becomes 50.
    const auto c = box->centerPoints()[1];
    const QPoint centre(int(std::lround(c.x)), int(std::lround(box->height() - c.y)));
    struct Target {
        const char* name;
        unsigned rgb;
        int channel;  // the channel that must rise most
    };
    for (const Target& t : {Target{"red", 0xCC0000, 0}, Target{"green", 0x00CC00, 1}, Target{"blue", 0x0000CC, 2}}) {
        SCOPED_TRACE(t.name);
        // Set before the picture is grabbed, so neither the drag nor the colour search starts from
        // the previous colour's knob.
        panel->setBallInfo(ColorBallInfo{});
        const QImage picture = testenv::grabbed(*box);
        const QPoint towards = wintest::closestPixel(picture, centre, box->wheelRadius(), t.rgb);
        QTest::mousePress(box, Qt::LeftButton, {}, centre);
        QTest::mouseMove(box, towards);
        QTest::mouseRelease(box, Qt::LeftButton, {}, towards);
        // The target lies at least half a radius out, so the drag must leave a clear amount;
        // without one the hue would prove nothing.
        ASSERT_GT(owner.balls.m[0], 0.3);

        const kernel_test::Pixels grey{{0.5f, 0.5f, 0.5f, 1.0f}};
        // The ball holds amount then hue, the kernel's parameters take hue then amount, so the two
        // are swapped here.
        const ColorWheelParams params{0, 0, float(owner.balls.m[1]), float(owner.balls.m[0]), 0, 0};
        const kernel_test::Pixels out = kernel_test::apply("ApplyColorWheels", grey, {kernel_test::buffer(params)});
        float rise[3];
        for (int k = 0; k < 3; ++k) rise[k] = out[0][k] - 0.5f;
        for (int k = 0; k < 3; ++k) {
            if (k != t.channel) {
                EXPECT_GT(rise[t.channel], rise[k] + 0.01f) << "channel " << k;
            }
        }
        // Needed besides the comparison above: rises of -0.01, -0.05 and -0.05 would pass that
        // although every channel fell.
        EXPECT_GT(rise[t.channel], 0.0f);
    }
}

}  // namespace
