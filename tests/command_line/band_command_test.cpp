// The program renders and exports the same bytes whether its command buffers run band by band
// (the default) or step by step (HUEVISTA_COMPUTE_BANDS=0): the sample chart through a whole
// grade in every pixel format, and a 33-point cube.

#include <gtest/gtest.h>

#include <OpenImageIO/imageio.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/command_line/huevista_process.h"
#include "tests/command_line/sample_data_suite.h"

namespace {

// Runs the program as a separate process with one fixed grade, so that two runs of a test differ
// only in the band setting and in where they write.
class BandCommand : public hvtest::SampleDataSuite {
protected:
    // The arguments are taken by value because the grade is appended to them. The desktop folder
    // is passed on only when given; the cube export needs it, since that is where the test looks
    // for the exported file.
    hvtest::ProcessResult huevista(std::vector<std::string> arguments, const std::string& bands,
                                   const std::string& desktop = "") const {
        const std::vector<std::string> grade = {"--set", "Source Camera=12",
                                                "--set", "Target Camera=21",
                                                "--set", "Exposure=0.5",
                                                "--set", "Temperature=300",
                                                "--set", "CC Mids Amount=0.2",
                                                "--set", "Gamma=0.55",
                                                "--set", "Saturation=120",
                                                "--set", "Black Point=0.02",
                                                "--set", "YRGB Curve=0,0 0.5,0.55 1,1",
                                                "--set", "HUE Curve=0.3,0.05 0.7,-0.05",
                                                "--set", "Apply Output Transform=on"};
        arguments.insert(arguments.end(), grade.begin(), grade.end());
        std::map<std::string, std::string> settings{{"HUEVISTA_COMPUTE_BANDS", bands}};
        if (!desktop.empty()) settings.emplace("XDG_DESKTOP_DIR", desktop);
        return hvtest::RunCapturing(HUEVISTA_PATH, arguments, suiteSettings(settings));
    }
};

// Every channel of every pixel, as floats.
std::vector<float> Pixels(const std::string& path) {
    // A file that cannot be opened and one that cannot be read both give an empty vector. Callers
    // have to check for that, because two failed reads would compare equal.
    auto input = OIIO::ImageInput::open(path);
    if (!input) return {};
    const OIIO::ImageSpec& spec = input->spec();
    // Converting the width first makes the whole product std::size_t, so a large image cannot
    // overflow int.
    std::vector<float> values(std::size_t(spec.width) * spec.height * spec.nchannels);
    // Reads all channels of the first subimage at its top mip level, converted to float whatever
    // type the file stores.
    if (!input->read_image(0, 0, 0, spec.nchannels, OIIO::TypeDesc::FLOAT, values.data())) return {};
    return values;
}

TEST_F(BandCommand, RenderGivesTheImageOfStepByStepInEveryPixelFormat) {
    for (const std::string format : {"bgra8", "rgba16f", "rgba32f"}) {
        SCOPED_TRACE(format);
        std::vector<std::vector<float>> images;
        for (const std::string bands : {"", "0"}) {
            // Format and mode are both part of the name, so no run overwrites the output of
            // another.
            const std::string out = work.file("graded-" + format + (bands.empty() ? "-bands" : "-steps") + ".exr");
            const hvtest::ProcessResult result =
                huevista({"render", "--in", chart(), "--out", out, "--pixel-format", format}, bands);
            ASSERT_EQ(result.status, 0) << result.err;
            images.push_back(Pixels(out));
            ASSERT_FALSE(images.back().empty());
        }
        // Compares sizes and then each float exactly, with no tolerance. A NaN in the output would
        // fail the test even if both runs produced it, since NaN is unequal to itself.
        EXPECT_EQ(images[0], images[1]);
        EXPECT_NE(images[0], Pixels(chart()));  // the grade changed the picture
    }
}

TEST_F(BandCommand, ExportedCubeIsTheCubeOfStepByStep) {
    std::vector<std::string> cubes;
    for (const std::string bands : {"", "0"}) {
        // Each run gets its own folder. The exported file's name holds a time stamp and cannot be
        // known beforehand, so the file is found by listing the folder, which works only if it is
        // the sole entry.
        const std::string desktop = work.file(bands.empty() ? "bands" : "steps");
        const hvtest::ProcessResult result = huevista({"export-lut", "--size", "33"}, bands, desktop);
        ASSERT_EQ(result.status, 0) << result.err;
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(desktop)) files.push_back(entry.path());
        ASSERT_EQ(files.size(), 1u);
        cubes.push_back(hvtest::read_file(files[0].string()));
    }
    // The keyword has to be present before the text is cut at it: find would otherwise return
    // npos, and substr throws for a start beyond the end.
    ASSERT_NE(cubes[0].find("LUT_3D_SIZE 33"), std::string::npos);
    // The title line names the file (its time stamp); everything after it is the cube.
    EXPECT_EQ(cubes[0].substr(cubes[0].find("LUT_3D_SIZE")), cubes[1].substr(cubes[1].find("LUT_3D_SIZE")));
}

}  // namespace
