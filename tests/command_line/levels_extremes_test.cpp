// The levels sliders at their ends, alone and together, through the whole program: the rendered
// chart and the exported cube hold finite values no larger than a few units. The cube is exported
// through a camera match, whose values reach below 0 and above 1 before the levels.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/command_line/command_line_suite.h"
#include "tests/command_line/test_images.h"

namespace {

// The numbers of a cube file's entry lines.
std::vector<float> CubeEntries(const std::string& text) {
    std::vector<float> entries;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // Keyword, comment and blank lines are passed over. A line beginning with "nan" or "inf"
        // is passed over too, so such an entry shows up as a wrong count in the test rather than
        // as a value.
        if (line.empty() || !(std::isdigit(static_cast<unsigned char>(line[0])) || line[0] == '-')) continue;
        std::istringstream numbers(line);
        // Reading stops at the first word that is not a number, which also leaves the count short.
        for (float v; numbers >> v;) entries.push_back(v);
    }
    return entries;
}

class LevelsExtremes : public hvtest::CommandLineSuite {};

TEST_F(LevelsExtremes, EverySliderPositionRendersAndExportsFiniteBoundedValues) {
    // Each inner list is one run's settings, applied together to both the render and the export.
    const std::vector<std::vector<std::string>> positions = {
        {"hite Point=0"},
        {"Black Point=1"},
        {"Black Point=0.5", "hite Point=0.5"},
        {"Black Point=0.3", "Mid Point=0.3", "hite Point=0.3"},
        {"Mid Point=1"},
        {"Mid Point=0"},
        {"Mid Point=0.99"},
        {"Black Point=1", "hite Point=0"},
    };
    constexpr float kBound = 4.0f;
    for (const std::vector<std::string>& position : positions) {
        SCOPED_TRACE(testing::PrintToString(position));
        std::vector<std::string> settings;
        // Every setting becomes two arguments, so a position with two sliders adds four.
        for (const std::string& setting : position) settings.insert(settings.end(), {"--set", setting});

        const std::string out = work.file("levels.exr");
        // Float samples keep values outside 0 to 1, which an integer format would clip before the
        // bound could be checked.
        std::vector<std::string> render = {"render", "--in", chart(), "--out", out, "-d", "float"};
        render.insert(render.end(), settings.begin(), settings.end());
        const hvtest::ProcessResult rendered = huevista(render);
        // The output name is the same for every position, so a failed render must stop here,
        // before an earlier position's image is read.
        ASSERT_EQ(rendered.status, 0) << rendered.err;
        const std::vector<float> samples = hvtest::ReadTestImage(out).samples;
        ASSERT_FALSE(samples.empty());
        for (const float v : samples) ASSERT_TRUE(std::isfinite(v) && std::fabs(v) <= kBound) << "render: " << v;

        std::vector<std::string> exportLut = {"export-lut", "--size",          "17", "--set", "Source Camera=12",
                                              "--set",      "Target Camera=21"};
        exportLut.insert(exportLut.end(), settings.begin(), settings.end());
        const hvtest::ProcessResult exported = huevista(exportLut);
        ASSERT_EQ(exported.status, 0) << exported.err;
        const std::string said = "Exported a 17-point LUT to ";
        const std::size_t at = exported.out.find(said);
        ASSERT_NE(at, std::string::npos) << exported.out;
        // The path runs from the end of the phrase to the line's end: with the phrase (27
        // characters) at 0 and the newline at 60, it is 33 characters long.
        const std::string cube = exported.out.substr(at + said.size(), exported.out.find('\n', at) - at - said.size());
        const std::vector<float> entries = CubeEntries(hvtest::read_file(cube));
        // Three channels for 17 x 17 x 17 = 4913 points, 14739 numbers.
        ASSERT_EQ(entries.size(), 3u * 17 * 17 * 17);
        for (const float v : entries) ASSERT_TRUE(std::isfinite(v) && std::fabs(v) <= kBound) << "cube: " << v;
    }
}

}  // namespace
