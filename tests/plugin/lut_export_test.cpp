// "Export LUT": the grade baked into a ".cube" file on the Desktop.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <OpenImageIO/imagebuf.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "global_record/gd_huevista.h"
#include "global_record/global_data.h"
#include "gpu/fx_mtl_device_cache.h"
#include "platform/compute/compute_testing.h"
#include "platform/host/host_frame_render.h"
#include "tests/gpu/render/render_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace rendertest;

class LutExport : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("XDG_DESKTOP_DIR", desktop.path().c_str(), 1); }
    void TearDown() override { ::unsetenv("XDG_DESKTOP_DIR"); }

    // Chooses the popup entry as a user would, and waits for the export.
    void Export(FxHostInstance& instance, int entry) { Set(host, instance, "Export LUT", std::to_string(entry)); }

    std::vector<std::string> Cubes() const { return desktop.entries(); }
    static FxHuevistaPlugIn& PlugIn(FxHostInstance& instance) {
        return *std::dynamic_pointer_cast<FxHuevistaPlugIn>(instance.plugIn());
    }

    // The cube file's lattice size and entries (RGB, red fastest).
    static std::vector<float> ReadCube(const std::string& path, int* size) {
        std::ifstream in(path);
        std::string line;
        std::vector<float> values;
        *size = 0;
        while (std::getline(in, line)) {
            if (line.rfind("LUT_3D_SIZE", 0) == 0) *size = std::stoi(line.substr(12));
            float r, g, b;
            if (!line.empty() && (std::isdigit(static_cast<unsigned char>(line[0])) || line[0] == '-') &&
                std::sscanf(line.c_str(), "%f %f %f", &r, &g, &b) == 3) {
                values.insert(values.end(), {r, g, b});
            }
        }
        return values;
    }

    hvtest::TempDir desktop;
    FxHost host{HuevistaFactory()};
};

// Each entry of the popup exports the size its label names ("33 cubed": 33); a value past the
// last entry exports the last entry's size, and "Select Size" or any other value none.
TEST_F(LutExport, EachEntryExportsTheSizeItsLabelNames) {
    auto instance = NewInstance(host);
    const std::vector<std::string> entries = instance->parameter(40)->menuEntries;
    ASSERT_EQ(entries.size(), 7u);
    for (int value = 1; value < 7; ++value) {
        const std::string& label = entries[value];
        ASSERT_EQ(label.substr(label.find(' ')), " cubed");
        EXPECT_EQ(FxHuevistaPlugIn::GetExportLutSize(value), std::stoi(label)) << label;
    }
    EXPECT_EQ(FxHuevistaPlugIn::GetExportLutSize(7), FxHuevistaPlugIn::GetExportLutSize(6));
    for (int value : {0, 8, -1}) EXPECT_EQ(FxHuevistaPlugIn::GetExportLutSize(value), 0) << value;
}

// With no camera and every tool at its default the exported cube is the identity; the popup
// returns to "Select Size".
TEST_F(LutExport, NeutralGradeExportsTheIdentity) {
    auto instance = NewInstance(host);
    Export(*instance, 1);
    ASSERT_EQ(Cubes().size(), 1u);
    EXPECT_EQ(std::get<int>(*instance->valueAt(40, host.currentTime())), 0);
    int size = 0;
    const std::vector<float> cube = ReadCube(desktop.file(Cubes()[0]), &size);
    ASSERT_EQ(size, 16);
    ASSERT_EQ(cube.size(), 3u * 16 * 16 * 16);
    for (int i = 0; i < 16 * 16 * 16; ++i) {
        EXPECT_NEAR(cube[3 * i], (i % 16) / 15.0f, 1e-6f);
        EXPECT_NEAR(cube[3 * i + 1], (i / 16 % 16) / 15.0f, 1e-6f);
        EXPECT_NEAR(cube[3 * i + 2], (i / 256) / 15.0f, 1e-6f);
    }
}

// Two exports in the same second keep both files; each export tells the file it wrote.
TEST_F(LutExport, ExportsInTheSameSecondKeepEveryFile) {
    auto instance = NewInstance(host);
    std::set<std::string> told;
    for (int i = 0; i < 3; ++i) {
        Export(*instance, 2);
        told.insert(std::filesystem::path(PlugIn(*instance).lastExportedLUTPath()).filename().string());
    }
    const std::vector<std::string> files = Cubes();
    ASSERT_EQ(files.size(), 3u);
    for (const std::string& name : files) EXPECT_EQ(name.rfind("Huevista-LUT-", 0), 0u) << name;
    EXPECT_EQ(told, std::set<std::string>(files.begin(), files.end()));
}

// A render that fails writes no file, and the popup is back at its first entry all the same; the
// export tells no file, not the one an earlier export wrote.
TEST_F(LutExport, FailedRenderWritesNoFile) {
    auto instance = NewInstance(host);
    EXPECT_EQ(PlugIn(*instance).lastExportedLUTPath(), "");
    Export(*instance, 1);
    ASSERT_EQ(Cubes().size(), 1u);
    EXPECT_EQ(PlugIn(*instance).lastExportedLUTPath(), desktop.file(Cubes()[0]));
    compute_testing::failNextCommandBuffer("device lost");
    Export(*instance, 1);
    EXPECT_EQ(Cubes().size(), 1u);
    EXPECT_EQ(PlugIn(*instance).lastExportedLUTPath(), "");
    EXPECT_EQ(std::get<int>(*instance->valueAt(40, host.currentTime())), 0);
}

// The export takes one command queue for its whole duration: with four of the GPU's five queues
// held by frames, the render and the read-back both run on the fifth, borrowed once.
TEST_F(LutExport, OneQueueServesTheWholeExport) {
    auto instance = NewInstance(host);
    FxMTLDeviceCache& cache = *FxMTLDeviceCache::deviceCache();
    const std::shared_ptr<FxMTLDeviceCacheItem> item = cache.deviceCaches().front();
    const std::uint64_t registryID = item->gpuDevice()->registryID();
    std::vector<std::shared_ptr<MTLCommandQueue>> held;
    for (std::size_t i = 0; i + 1 < FxMTLDeviceCacheItem::kCommandQueuePoolSize; ++i)
        held.push_back(cache.commandQueueWithRegistryID(registryID));
    ASSERT_TRUE(held.back());
    const std::uint64_t lentBefore = item->commandQueuesLent();
    Export(*instance, 1);
    const std::uint64_t lent = item->commandQueuesLent() - lentBefore;
    for (const auto& queue : held) cache.returnCommandQueueToCache(queue);
    EXPECT_EQ(lent, 1u);
    EXPECT_EQ(Cubes().size(), 1u);
    EXPECT_NE(PlugIn(*instance).lastExportedLUTPath(), "");
}

// The file's name carries the time the size was chosen, not the time the render ended: with the
// render held back by the render lock for over two seconds, the name is still that of the choice.
TEST_F(LutExport, TheFileIsNamedWhenTheSizeIsChosen) {
    const auto stampOf = [](std::time_t when) {
        std::tm local{};
        localtime_r(&when, &local);
        char text[64];
        std::strftime(text, sizeof text, "Huevista-LUT-%d-%m-%Y %H-%M-%S.cube", &local);
        return std::string(text);
    };
    auto instance = NewInstance(host);
    GlobalData* global = GDHuevista::sharedInstance();
    ASSERT_NE(global, nullptr);
    pthread_mutex_lock(&global->renderLock);
    const std::time_t chosen = std::time(nullptr);
    std::thread exporting([&] { Export(*instance, 1); });
    std::this_thread::sleep_for(std::chrono::milliseconds(2200));
    pthread_mutex_unlock(&global->renderLock);
    exporting.join();
    ASSERT_EQ(Cubes().size(), 1u);
    const std::string name = Cubes()[0];
    EXPECT_TRUE(name == stampOf(chosen) || name == stampOf(chosen + 1)) << name << " chosen at " << stampOf(chosen);
}

// The exported 33-point cube of a camera match, applied by OpenColorIO to the chart, reproduces
// the frame render: the difference is the cube's trilinear sampling of the grade between its
// lattice points.
TEST_F(LutExport, CubeInOpenColorIOReproducesTheRender) {
    if (std::system("command -v ocioconvert >/dev/null 2>&1") != 0) GTEST_SKIP() << "ocioconvert not installed";
    auto instance = NewInstance(host);
    Set(host, *instance, "3", std::to_string(kCameraA.id));
    Set(host, *instance, "5", std::to_string(kCameraB.id));
    Set(host, *instance, "24", "120");
    Set(host, *instance, "22", "0.55");
    Export(*instance, 4);
    ASSERT_EQ(Cubes().size(), 1u);
    const std::string cube = desktop.file(Cubes()[0]);

    const int width = 97, height = 61;
    const std::vector<float> chart = Chart(width, height);
    FxError error;
    const std::optional<HostFrame> rendered =
        RenderFrameInTiles(*instance, FrameOf(width, height, HostPixelFormat::RGBA32F, chart), {}, &error);
    ASSERT_TRUE(rendered) << error.text();
    const std::vector<float> expected = rendered->toRGBAFloat();

    hvtest::TempDir work;
    OIIO::ImageBuf image(OIIO::ImageSpec(width, height, 4, OIIO::TypeDesc::FLOAT));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setpixel(x, y, &chart[4 * (y * width + x)], 4);
    ASSERT_TRUE(image.write(work.file("chart.exr")));
    const std::string command = "ocioconvert --lut '" + cube + "' '" + work.file("chart.exr") + "' '" +
                                work.file("graded.exr") + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    OIIO::ImageBuf graded(work.file("graded.exr"));
    ASSERT_TRUE(graded.read(0, 0, true, OIIO::TypeDesc::FLOAT));
    float worst = 0.0f;
    double total = 0.0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float got[4];
            graded.getpixel(x, y, got, 4);
            for (int c = 0; c < 3; ++c) {
                const float difference = std::fabs(got[c] - expected[4 * (y * width + x) + c]);
                worst = std::max(worst, difference);
                total += difference;
            }
        }
    }
    // Across the chart the cube agrees closely; its worst pixel lies in the dark toe of the target
    // curve, where 33 lattice points bend the curve most.
    EXPECT_LE(total / (3.0 * width * height), 5e-4);
    EXPECT_LE(worst, 0.015f);
    RecordProperty("worst_difference", std::to_string(worst));
}

}  // namespace
