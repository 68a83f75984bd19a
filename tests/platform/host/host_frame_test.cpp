/*
 * Checks how a frame stores RGBA floats in 8-bit, half and full float formats. Pixels go in
 * through fromRGBAFloat and come back through toRGBAFloat, so what a format loses shows as the
 * difference between the two.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/host/host_frame.h"

namespace {

TEST(HostFrame, FormatsAndTheirCodes) {
    EXPECT_EQ(TextureFormatOf(HostPixelFormat::BGRA8), 80u);
    EXPECT_EQ(TextureFormatOf(HostPixelFormat::RGBA16F), 115u);
    EXPECT_EQ(TextureFormatOf(HostPixelFormat::RGBA32F), 125u);
    EXPECT_EQ(SurfaceFormatOf(HostPixelFormat::RGBA16F), 0x52476841u);  // 'RGhA'
    EXPECT_EQ(ParseHostPixelFormat("rgba32f"), HostPixelFormat::RGBA32F);
    EXPECT_EQ(ParseHostPixelFormat("RGBA32F"), std::nullopt);
    EXPECT_THROW(HostFrame(0, 4, HostPixelFormat::BGRA8), std::invalid_argument);
}

TEST(HostFrame, EightBitFramesAreStoredBlueFirstAndRounded) {
    const float rgba[8] = {1.0f, 0.5f, 0.0f, 1.0f, -0.2f, 2.0f, std::numeric_limits<float>::quiet_NaN(), 0.25f};
    const HostFrame frame = HostFrame::fromRGBAFloat(2, 1, HostPixelFormat::BGRA8, rgba);
    // 0.5 * 255 is 127.5 and rounds up to 128; 0.25 gives 63.75 and so 64. Out of range values are
    // clamped, -0.2 to 0 and 2 to 255, and NaN is stored as 0.
    const std::vector<std::uint8_t> expected = {0, 128, 255, 255, 0, 255, 0, 64};
    EXPECT_EQ(std::vector<std::uint8_t>(frame.bytes().begin(), frame.bytes().end()), expected);
    const std::vector<float> back = frame.toRGBAFloat();
    EXPECT_FLOAT_EQ(back[0], 1.0f);
    EXPECT_FLOAT_EQ(back[1], 128 / 255.0f);
    EXPECT_FLOAT_EQ(back[7], 64 / 255.0f);
}

TEST(HostFrame, FloatFramesRoundTripExactlyAndHalfFramesToHalfPrecision) {
    std::vector<float> rgba(4 * 3 * 2);
    // The values run from -0.7 to 1.6, so the float formats must keep what lies outside 0 to 1.
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = 0.1f * static_cast<float>(i) - 0.7f;
    const HostFrame full = HostFrame::fromRGBAFloat(3, 2, HostPixelFormat::RGBA32F, rgba.data());
    EXPECT_EQ(full.toRGBAFloat(), rgba);
    // 3 pixels of 4 floats of 4 bytes, with no padding.
    EXPECT_EQ(full.rowBytes(), 48u);
    const HostFrame half = HostFrame::fromRGBAFloat(3, 2, HostPixelFormat::RGBA16F, rgba.data());
    const std::vector<float> back = half.toRGBAFloat();
    for (std::size_t i = 0; i < rgba.size(); ++i) EXPECT_NEAR(back[i], rgba[i], 1e-3) << i;
}

}  // namespace
