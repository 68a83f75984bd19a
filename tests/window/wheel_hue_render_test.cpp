// The colour wheels' hue through a whole render: a mid-tones knob dragged towards a colour of the
// wheel's picture, its values written to the host's parameters, makes a grey frame take on that
// colour.
#include "platform/host/host_frame_render.h"
#include "platform/ui/nib_object.h"
#include "tests/gpu/render/render_fixture.h"
#include "tests/window/qt_test_environment.h"
#include "tests/window/wheel_picture.h"
#include "window/color_correction_panel.h"

#include <gtest/gtest.h>
#include <QTest>

#include <cmath>
#include <cstdio>

namespace {

using namespace rendertest;

struct LastBalls : ColorCorrectionOwner {
    ColorBallInfo balls{};
    void ballsChanged(ColorBallInfo* info) override { balls = *info; }
};

// Seventeen significant digits bring a double back unchanged when the text is parsed: 0.1 becomes
// "0.10000000000000001".
std::string number(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

TEST(WheelHueRender, AKnobDraggedTowardsAColourMakesTheFrameThatColour) {
    ASSERT_NE(TestGlobalRecord(), nullptr);
    LastBalls owner;  // outlives the panel
    QWidget window;
    window.resize(438, 330);
    auto* panel = new ColorCorrectionPanel(&window);
    panel->setGeometry(0, 0, 438, 330);
    ui::awakeFromNib(&window);
    panel->setOwner(&owner);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ColorBallsBox* box = panel->colorBalls;
    // Index 1 is the mid-tones wheel, whose values arrive in balls.m. Its y is measured from the
    // bottom, so it is subtracted from the box's height to get Qt's y.
    const auto c = box->centerPoints()[1];
    const QPoint centre(int(std::lround(c.x)), int(std::lround(box->height() - c.y)));

    FxHost host(HuevistaFactory());
    auto instance = NewInstance(host);
    // Equal channels, so a difference between them in the output comes from the wheel. The tile
    // size below equals the frame's side, so one tile covers it.
    const HostFrame grey = FrameOf(16, 16, HostPixelFormat::RGBA32F, std::vector<float>(16 * 16 * 4, 0.5f));
    FrameRenderOptions options;
    options.tileSize = 16;
    options.threads = 1;

    struct Target {
        const char* name;
        unsigned rgb;
        int channel;
    };
    for (const Target& t : {Target{"red", 0xCC0000, 0}, Target{"green", 0x00CC00, 1}, Target{"blue", 0x0000CC, 2}}) {
        SCOPED_TRACE(t.name);
        panel->setBallInfo(ColorBallInfo{});
        const QPoint towards = wintest::closestPixel(testenv::grabbed(*box), centre, box->wheelRadius(), t.rgb);
        QTest::mousePress(box, Qt::LeftButton, {}, centre);
        QTest::mouseMove(box, towards);
        QTest::mouseRelease(box, Qt::LeftButton, {}, towards);
        ASSERT_GT(owner.balls.m[0], 0.3);

        // The controller's writes: mid-tones amount (18) and hue (17).
        Set(host, *instance, "18", number(owner.balls.m[0]));
        // The three passes share one instance; amount and hue are both overwritten each time, so
        // nothing of the last colour stays.
        Set(host, *instance, "17", number(owner.balls.m[1]));
        FxError error;
        const auto out = RenderFrameInTiles(*instance, grey, options, &error);
        ASSERT_TRUE(out) << error.text();
        const std::vector<float> rgba = out->toRGBAFloat();
        // Four floats a pixel, sixteen pixels a row: row 8, column 8 starts at 4 * 136 = 544, near
        // the middle of the frame.
        const float* p = &rgba[4 * (8 * 16 + 8)];
        for (int k = 0; k < 3; ++k) {
            if (k != t.channel) {
                // Channels are compared with each other, not with the input's 0.5: for green, an
                // output of 0.45, 0.52, 0.48 passes, since 0.52 exceeds 0.49.
                EXPECT_GT(p[t.channel], p[k] + 0.01f) << "channel " << k;
            }
        }
    }
}

}  // namespace
