// A ".cube" written by the system loads and applies in OpenColorIO (ocioconvert --lut).

#include <gtest/gtest.h>

#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>

#include <cstdlib>
#include <vector>

#include "resources/file_functions.h"
#include "resources/lut_files.h"
#include "tests/support/temp_dir.h"

namespace {

// An affine grade with a channel rotation: trilinear and tetrahedral interpolation reproduce it
// exactly between the lattice points, so every pixel has a known answer.
void grade(const float in[3], float out[3]) {
    // Each output channel comes from a different input, so swapped channels or lattice axes in the
    // file give wrong numbers. The results stay within 0 to 1, so clamping cannot hide an error.
    // For example, (0.3, 0.6, 0.9) becomes (0.55, 0.7, 0.55).
    out[0] = 0.5f * in[2] + 0.1f;
    out[1] = 1.0f - in[0];
    out[2] = 0.25f + 0.5f * in[1];
}

TEST(CubeFile, AppliesInOpenColorIO) {
    if (std::system("command -v ocioconvert >/dev/null 2>&1") != 0) GTEST_SKIP() << "ocioconvert not installed";
    hvtest::TempDir dir;
    const int n = 17;
    // Four floats for each lattice point: 4 * 17 * 17 * 17 = 19652.
    std::vector<float> cube(4 * n * n * n);
    GetIdentity_3DLUT_RGBA(n, cube.data());
    for (std::size_t i = 0; i < cube.size(); i += 4) {
        // The result goes to a separate array because grade() reads in[0] after it has written
        // out[0]. The fourth float of each point is left as it was.
        float out[3];
        grade(&cube[i], out);
        std::copy(out, out + 3, &cube[i]);
    }
    char err[kFileMessageSize] = {};
    const std::string lut = dir.file("grade.cube");
    ASSERT_EQ(Write3DLut(lut.c_str(), "grade.cube", n, cube.data(), err), 0) << err;

    // Corners, a lattice point and points in between: 0.3 * 16 = 4.8 falls between two of the 17
    // steps, so it has to be interpolated.
    const float samples[][3] = {{0, 0, 0}, {1, 1, 1}, {0.3f, 0.6f, 0.9f}, {0.123f, 0.777f, 0.05f}, {0.5f, 0.25f, 1.0f}};
    const int count = static_cast<int>(std::size(samples));
    OIIO::ImageBuf source(OIIO::ImageSpec(count, 1, 3, OIIO::TypeDesc::FLOAT));
    for (int x = 0; x < count; ++x) source.setpixel(x, 0, samples[x], 3);
    ASSERT_TRUE(source.write(dir.file("in.exr")));

    const std::string command =
        "ocioconvert --lut '" + lut + "' '" + dir.file("in.exr") + "' '" + dir.file("out.exr") + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    OIIO::ImageBuf result(dir.file("out.exr"));
    ASSERT_TRUE(result.read(0, 0, true, OIIO::TypeDesc::FLOAT));
    for (int x = 0; x < count; ++x) {
        float expected[3];
        float got[3];
        grade(samples[x], expected);
        result.getpixel(x, 0, got, 3);
        // The images hold floats, so the tolerance only has to cover rounding in the file's
        // decimals and in the interpolation.
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], expected[c], 2e-6f) << "pixel " << x << " channel " << c;
    }
}

}  // namespace
