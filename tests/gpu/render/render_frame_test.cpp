// Frames rendered end to end through the host: cut into tiles, rendered on several threads and
// put together again.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/host/host_frame_render.h"
#include "tests/gpu/render/render_fixture.h"

namespace {

using namespace rendertest;

constexpr int kWidth = 301;  // not a multiple of the tile size: edge tiles are smaller
constexpr int kHeight = 203;

std::vector<float> Render(FxHostInstance& instance, const HostFrame& source, int tileSize = 64) {
    FrameRenderOptions options;
    options.tileSize = tileSize;
    FxError error;
    std::optional<HostFrame> out = RenderFrameInTiles(instance, source, options, &error);
    if (!out) ADD_FAILURE() << "render failed: " << error.code << " " << error.text();
    return out ? out->toRGBAFloat() : std::vector<float>{};
}

// With no camera and every tool at its default, every pixel format comes back unchanged.
TEST(RenderFrame, IdentityInEveryPixelFormat) {
    FxHost host(HuevistaFactory());
    auto instance = NewInstance(host);
    std::vector<float> chart = Chart(kWidth, kHeight);
    for (std::size_t i = 0; i < chart.size(); i += 4) chart[i + 3] = 0.25f + 0.5f * chart[i];  // alpha too
    for (HostPixelFormat format : {HostPixelFormat::BGRA8, HostPixelFormat::RGBA16F, HostPixelFormat::RGBA32F}) {
        SCOPED_TRACE(static_cast<int>(format));
        const HostFrame source = FrameOf(kWidth, kHeight, format, chart);
        const std::vector<float> in = source.toRGBAFloat();
        const std::vector<float> out = Render(*instance, source);
        ASSERT_EQ(out.size(), in.size());
        // Float frames pass exactly; half and 8-bit frames go through float and back, which
        // rounds every value to itself.
        for (std::size_t i = 0; i < in.size(); ++i) ASSERT_EQ(out[i], in[i]) << "value " << i;
    }
}

// Wide-range float values (negative, above 1, NaN) also pass a neutral chain unchanged.
TEST(RenderFrame, IdentityKeepsOutOfRangeFloats) {
    FxHost host(HuevistaFactory());
    auto instance = NewInstance(host);
    std::vector<float> values = {-0.5f, 0.0f, 2.5f, 1.0f, 1e6f, -1e-8f, 0.5f, 0.75f};
    const HostFrame source = FrameOf(2, 1, HostPixelFormat::RGBA32F, values);
    EXPECT_EQ(Render(*instance, source), values);
}

// The range switches, on for full-range code values, through a render of camera A to itself (the
// test packs are full range): footage declared legal is expanded into the pack's full range before
// decoding, and a target declared legal leaves legal code values.
TEST(RenderFrame, RangeSwitchesConvertBetweenTheDeclaredAndThePacksRange) {
    const auto legal = [](float full) { return (64.0f + 876.0f * full) / 1023.0f; };
    const std::vector<float> full = {0.0f, 0.1f, 0.5f, 0.9f, 1.0f};
    struct Case {
        const char* name;
        const char* sourceSwitch;  // nullptr: left at its default
        const char* targetSwitch;
        bool legalIn, legalOut;
    };
    const Case cases[] = {
        {"DefaultsKeepAFullRangeFrame", nullptr, nullptr, false, false},
        {"LegalFootageIsExpanded", "0", "1", true, false},
        {"LegalTargetGetsLegalCodeValues", "1", "0", false, true},
        {"LegalInLegalOut", "0", "0", true, true},
    };
    FxHost host(HuevistaFactory());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto instance = NewInstance(host);
        Set(host, *instance, "3", std::to_string(kCameraA.id));
        Set(host, *instance, "5", std::to_string(kCameraA.id));
        if (c.sourceSwitch) Set(host, *instance, "4", c.sourceSwitch);
        if (c.targetSwitch) Set(host, *instance, "6", c.targetSwitch);
        std::vector<float> in, expected;
        for (float v : full) {
            const float i = c.legalIn ? legal(v) : v, o = c.legalOut ? legal(v) : v;
            in.insert(in.end(), {i, i, i, 1.0f});
            expected.insert(expected.end(), {o, o, o, 1.0f});
        }
        const int width = static_cast<int>(full.size());
        const std::vector<float> out = Render(*instance, FrameOf(width, 1, HostPixelFormat::RGBA32F, in));
        ASSERT_EQ(out.size(), expected.size());
        for (std::size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], expected[i], 2e-5f) << "value " << i;
    }
}

struct MatchCase {
    const char* name;
    bool cstOnly;
    float tolerance;  // in code values of the target camera
};

void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.name; }

class CameraMatch : public ::testing::TestWithParam<MatchCase> {};

// Camera A's chart rendered to camera B equals the colour science of the two cameras computed on
// the CPU for the same pixels. The render goes through the packs' sampled curves and, for the
// match, through two 64-point cubes composed on the GPU and sampled trilinearly: the tolerance
// bounds those approximations (the colour-space conversion alone has no cube, hence the tighter
// bound).
TEST_P(CameraMatch, EqualsTheColourScienceOnTheCPU) {
    const MatchCase& c = GetParam();
    FxHost host(HuevistaFactory());
    auto instance = NewInstance(host);
    Set(host, *instance, "3", std::to_string(kCameraA.id));
    Set(host, *instance, "5", std::to_string(kCameraB.id));
    Set(host, *instance, "10", c.cstOnly ? "1" : "0");
    const std::vector<float> chart = Chart(kWidth, kHeight);
    const std::vector<float> out = Render(*instance, FrameOf(kWidth, kHeight, HostPixelFormat::RGBA32F, chart));
    ASSERT_EQ(out.size(), chart.size());
    float worst = 0.0f;
    for (std::size_t i = 0; i < chart.size(); i += 4) {
        const math::vector3<float> expected = MatchOnCPU(kCameraA, kCameraB, {chart[i], chart[i + 1], chart[i + 2]});
        const float d = std::max(
            {std::fabs(out[i] - expected.x), std::fabs(out[i + 1] - expected.y), std::fabs(out[i + 2] - expected.z)});
        worst = std::max(worst, d);
        ASSERT_EQ(out[i + 3], chart[i + 3]);
    }
    EXPECT_LE(worst, c.tolerance);
    RecordProperty("worst_difference", std::to_string(worst));
}

INSTANTIATE_TEST_SUITE_P(RenderFrame, CameraMatch,
                         ::testing::Values(MatchCase{"ThroughTheMatchingCube", false, 2e-3f},
                                           MatchCase{"ColourSpaceConversionOnly", true, 1e-4f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
