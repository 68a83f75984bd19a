// The whole grade run band by band gives the bytes of the grade run step by step: frames in tiles
// in every pixel format, the histogram, and an exported cube.

#include <gtest/gtest.h>

#include <cstring>

#include "platform/compute/compute_testing.h"
#include "platform/host/host_frame_render.h"
#include "resources/lut_files.h"
#include "tests/gpu/render/render_fixture.h"

namespace {

using namespace rendertest;

// Camera match and every grading tool, with the output transform.
void SetWholeGrade(FxHost& host, FxHostInstance& instance) {
    // clang-format off
    for (auto [name, value] : std::initializer_list<std::pair<const char*, const char*>>{
             {"3", "2"}, {"5", "3"}, {"7", "0.5"}, {"8", "400"}, {"9", "5"}, {"16", "0.3"}, {"18", "0.2"},
             {"20", "0.1"}, {"21", "0.48"}, {"22", "0.55"}, {"23", "0.52"}, {"28", "0,0 0.5,0.55 1,1"},
             {"29", "0,0.02 1,0.98"}, {"31", "0,0 0.4,0.38 1,1"}, {"25", "0.02"}, {"26", "0.48"}, {"27", "0.97"},
             {"24", "115"}, {"32", "0.3,0.05 0.7,-0.05"}, {"33", "0.5,0.1"}, {"11", "1"}, {"41", "3"}}) {
        Set(host, instance, name, value);
    }
    // clang-format on
}

// Restores the setting's choice of band execution when a test ends.
struct BandChoice {
    explicit BandChoice(bool bands) { compute_testing::setBandExecution(bands ? 1 : 0); }
    ~BandChoice() { compute_testing::setBandExecution(-1); }
};

struct FrameOutcome {
    FrameBytes bytes;
    std::array<std::uint32_t, 256> red{};
    bool banded = false;
};

// The frame rendered in tiles of 64 on one thread (so the first tile, always the same, takes the
// histogram a parameter change asked for).
FrameOutcome RenderFrame(FxHost& host, FxHostInstance& instance, const HostFrame& source, bool bands) {
    Set(host, instance, "24", "116");  // a change: the next render makes a histogram
    Set(host, instance, "24", "115");
    Controller().reset();
    const BandChoice choice(bands);
    const auto before = compute_testing::commandBuffersRunInBands();
    FrameRenderOptions options;
    options.tileSize = 64;
    options.threads = 1;
    FxError error;
    const std::optional<HostFrame> out = RenderFrameInTiles(instance, source, options, &error);
    FrameOutcome outcome;
    if (!out) {
        ADD_FAILURE() << error.text();
        return outcome;
    }
    outcome.bytes = out->bytes();
    outcome.red = Controller().red();
    outcome.banded = compute_testing::commandBuffersRunInBands() > before;
    EXPECT_EQ(Controller().handOvers(), 1);
    return outcome;
}

TEST(BandRender, WholeGradeInTilesMatchesStepByStepInEveryPixelFormat) {
    FxHost host(HuevistaFactory());
    auto instance = NewInstance(host);
    SetWholeGrade(host, *instance);
    const int width = 301, height = 203;  // edge tiles of every shape
    for (HostPixelFormat format : {HostPixelFormat::BGRA8, HostPixelFormat::RGBA16F, HostPixelFormat::RGBA32F}) {
        SCOPED_TRACE(static_cast<int>(format));
        const HostFrame source = FrameOf(width, height, format, Chart(width, height));
        const FrameOutcome steps = RenderFrame(host, *instance, source, false);
        const FrameOutcome bands = RenderFrame(host, *instance, source, true);
        EXPECT_FALSE(steps.banded);
        EXPECT_TRUE(bands.banded);
        EXPECT_EQ(bands.bytes, steps.bytes);
        EXPECT_EQ(bands.red, steps.red);
        EXPECT_NE(bands.bytes, source.bytes());  // the grade changed the picture
    }
}

TEST(BandRender, ExportedCubeMatchesStepByStep) {
    FxHost host(HuevistaFactory());
    auto instance = NewInstance(host);
    SetWholeGrade(host, *instance);
    const int size = 33;
    const auto cube = [&](bool bands) {
        const BandChoice choice(bands);
        std::vector<float> values(4 * std::size_t(size) * size * size);
        GetIdentity_3DLUT_RGBA(size, values.data());
        FxError error;
        EXPECT_TRUE(PlugInOf(*instance)->renderLUT(values.data(), size, host.currentTime(), &error)) << error.text();
        return values;
    };
    const auto before = compute_testing::commandBuffersRunInBands();
    const std::vector<float> bands = cube(true);
    EXPECT_GT(compute_testing::commandBuffersRunInBands(), before);
    const std::vector<float> steps = cube(false);
    ASSERT_EQ(bands.size(), steps.size());
    EXPECT_EQ(std::memcmp(bands.data(), steps.data(), bands.size() * sizeof(float)), 0);
}

}  // namespace
