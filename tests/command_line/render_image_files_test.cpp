// The images of huevista render, run as a user runs it: the output keeps the source's data type,
// compression and metadata unless -d or --compression choose; a failed write leaves nothing behind;
// the commands that touch no image run without the image module.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/command_line/sample_data_suite.h"
#include "tests/command_line/test_images.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using hvtest::ReadTestImage;
using hvtest::TestImage;

class RenderImageFiles : public hvtest::SampleDataSuite {
protected:
    hvtest::ProcessResult huevista(const std::vector<std::string>& arguments,
                                   std::map<std::string, std::string> settings = {}) const {
        return hvtest::RunCapturing(HUEVISTA_PATH, arguments, suiteSettings(std::move(settings)));
    }

    // A ramp of that type and compression, with a description, in a file of that name.
    std::string source(const std::string& name, OIIO::TypeDesc type, const std::string& compression,
                       int channels = 3) const {
        TestImage image = hvtest::Ramp(24, 10, channels);
        image.type = type;
        image.compression = compression;
        image.description = "ramp for the render's image files";
        const std::string path = work.file(name);
        EXPECT_TRUE(hvtest::WriteTestImage(path, image)) << path;
        return path;
    }
};

// Without a grade the picture comes back as it went in, to the precision of its data type.
TEST_F(RenderImageFiles, TheOutputKeepsTheSourcesDataTypeCompressionAndMetadata) {
    struct Case {
        const char* file;
        OIIO::TypeDesc type;
        const char* compression;  // "": the format has no choice
        int channels;
        float tolerance;
    };
    const std::vector<Case> cases = {
        {"16-bit.tif", OIIO::TypeDesc::UINT16, "none", 3, 0.5f / 65535},
        {"8-bit.png", OIIO::TypeDesc::UINT8, "", 3, 0.5f / 255},
        {"half.exr", OIIO::TypeDesc::HALF, "piz", 4, 0.0f},
        {"float.exr", OIIO::TypeDesc::FLOAT, "none", 3, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string in = source(c.file, c.type, c.compression, c.channels);
        const std::string out = work.file(std::string("out-") + c.file);
        const hvtest::ProcessResult result = huevista({"render", "--in", in, "--out", out});
        ASSERT_EQ(result.status, 0) << result.err;
        const TestImage written = ReadTestImage(out), read = ReadTestImage(in);
        EXPECT_EQ(written.type, c.type);
        if (*c.compression) {
            EXPECT_EQ(written.compression, c.compression);
        }
        EXPECT_EQ(written.description, "ramp for the render's image files");
        ASSERT_EQ(written.channels, c.channels);
        ASSERT_EQ(written.samples.size(), read.samples.size());
        for (std::size_t i = 0; i < read.samples.size(); ++i)
            ASSERT_NEAR(written.samples[i], read.samples[i], c.tolerance) << "sample " << i;
    }
}

// Grey is copied to red, green and blue; a grey image's alpha stays its alpha.
TEST_F(RenderImageFiles, GreyImagesComeBackAsColourOnes) {
    for (const int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        TestImage grey = hvtest::Ramp(24, 10, channels);
        grey.type = OIIO::TypeDesc::UINT16;
        const std::string in = work.file("grey.tif"), out = work.file("out.tif");
        ASSERT_TRUE(hvtest::WriteTestImage(in, grey));
        const hvtest::ProcessResult result = huevista({"render", "--in", in, "--out", out});
        ASSERT_EQ(result.status, 0) << result.err;
        const TestImage read = ReadTestImage(in), written = ReadTestImage(out);
        const int outChannels = channels == 2 ? 4 : 3;
        ASSERT_EQ(written.channels, outChannels);
        for (int p = 0; p < 24 * 10; ++p) {
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(written.samples[p * outChannels + c], read.samples[p * channels]) << "pixel " << p;
            if (channels == 2) {
                ASSERT_EQ(written.samples[p * 4 + 3], read.samples[p * 2 + 1]) << "pixel " << p;
            }
        }
    }
}

TEST_F(RenderImageFiles, DataTypeAndCompressionAreChosenOrLeftToTheFormat) {
    const std::string tiff16 = source("16-bit.tif", OIIO::TypeDesc::UINT16, "none");
    const std::string half = source("half.exr", OIIO::TypeDesc::HALF, "piz");
    const std::string png = source("8-bit.png", OIIO::TypeDesc::UINT8, "");
    struct Case {
        std::string in;
        const char* out;
        std::vector<std::string> choices;
        OIIO::TypeDesc type;
        const char* compression;
    };
    const std::vector<Case> cases = {
        {tiff16, "chosen.tif", {"-d", "float", "--compression", "lzw"}, OIIO::TypeDesc::FLOAT, "lzw"},
        {half, "chosen.exr", {"-d", "float", "--compression=zip"}, OIIO::TypeDesc::FLOAT, "zip"},
        {png, "chosen.png", {"-d", "uint16"}, OIIO::TypeDesc::UINT16, ""},
        {tiff16, "chosen-8-bit.tif", {"-d", "uint8"}, OIIO::TypeDesc::UINT8, "none"},
        // EXR holds no 16-bit integers: its own half, with the source's compression.
        {tiff16, "from-16-bit.exr", {}, OIIO::TypeDesc::HALF, "none"},
        // PNG holds no floats: its own 8 bits.
        {half, "from-half.png", {}, OIIO::TypeDesc::UINT8, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        std::vector<std::string> arguments = {"render", "--in", c.in, "--out", work.file(c.out)};
        arguments.insert(arguments.end(), c.choices.begin(), c.choices.end());
        const hvtest::ProcessResult result = huevista(arguments);
        ASSERT_EQ(result.status, 0) << result.err;
        const TestImage written = ReadTestImage(work.file(c.out));
        EXPECT_EQ(written.type, c.type);
        if (*c.compression) {
            EXPECT_EQ(written.compression, c.compression);
        }
        EXPECT_EQ(written.description, "ramp for the render's image files");
    }
}

// The write goes to a temporary file renamed over the output: when the rename fails (the name is
// a folder's), the command fails and neither a partial file nor a changed folder is left.
TEST_F(RenderImageFiles, AFailedWriteLeavesNothingBehind) {
    const std::string in = source("16-bit.tif", OIIO::TypeDesc::UINT16, "none");
    hvtest::TempDir outputs;
    const std::string out = outputs.file("taken.tif");
    fs::create_directory(out);
    const hvtest::ProcessResult result = huevista({"render", "--in", in, "--out", out});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("cannot write image " + out), std::string::npos) << result.err;
    EXPECT_TRUE(fs::is_directory(out));
    EXPECT_TRUE(fs::is_empty(out));
    EXPECT_EQ(outputs.entries(), std::vector<std::string>{"taken.tif"});
}

// Output names up to the longest a folder entry takes are written: the temporary's name, longer
// than the output's, is cut to fit (at a character's boundary), and nothing else is left.
TEST_F(RenderImageFiles, TheLongestOutputNamesAreWritten) {
    const std::string in = source("16-bit.tif", OIIO::TypeDesc::UINT16, "none");
    std::string accents;  // 124 two-byte characters
    for (int i = 0; i < 124; ++i) accents += "\xc3\xa9";
    for (const std::string& name : {std::string(238, 'n') + ".tif", std::string(251, 'n') + ".tif",
                                    "x" + accents + ".tif", "xx" + accents + ".tif"}) {
        SCOPED_TRACE(name.size());
        hvtest::TempDir outputs;
        const hvtest::ProcessResult result = huevista({"render", "--in", in, "--out", outputs.file(name)});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(outputs.entries(), std::vector<std::string>{name});
        EXPECT_EQ(ReadTestImage(outputs.file(name)).width, 24);
    }
}

// An output that is replaced keeps its permission bits; one the user may not write in place is
// refused with one line and left as it was, as cp refuses it. Run as a user: root may write any.
TEST_F(RenderImageFiles, AReplacedOutputKeepsItsPermissionBits) {
    const std::string in = source("16-bit.tif", OIIO::TypeDesc::UINT16, "none");
    for (const mode_t mode : {0600, 0640, 0755, 0444, 0400}) {
        SCOPED_TRACE(testing::Message() << std::oct << mode);
        hvtest::TempDir outputs;
        const std::string out = outputs.file("out.tif");
        hvtest::write_file(out, "the old output");
        ASSERT_EQ(::chmod(out.c_str(), mode), 0);
        hvtest::ChildOptions options;
        options.settings = suiteSettings({});
        options.asUser = true;
        options.standardError = work.file("err.txt");
        const pid_t child = hvtest::StartChild(HUEVISTA_PATH, {"render", "--in", in, "--out", out}, options);
        ASSERT_GT(child, 0);
        const int status = hvtest::WaitForChild(child);
        if (status == hvtest::kCannotRunAsUser) GTEST_SKIP() << "root's power over file permissions cannot be dropped";
        const std::string err = hvtest::read_file(work.file("err.txt"));
        struct stat st {};
        ASSERT_EQ(::stat(out.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_EQ(outputs.entries(), std::vector<std::string>{"out.tif"});
        if ((mode & S_IWUSR) != 0) {
            EXPECT_EQ(status, 0) << err;
            EXPECT_EQ(ReadTestImage(out).width, 24);
        } else {
            EXPECT_EQ(status, 1) << err;
            EXPECT_EQ(hvtest::read_file(out), "the old output");
            const std::string line = "huevista render: cannot write image " + out + ": Permission denied\n";
            EXPECT_NE(err.find(line), std::string::npos) << err;
            EXPECT_EQ(err.find("huevista render:"), err.rfind("huevista render:")) << err;
        }
    }
}

// Only commands that read or write images load the image module: pointed at a missing one, the
// others still run and render says what is missing.
TEST_F(RenderImageFiles, CommandsWithoutImagesRunWithoutTheImageModule) {
    const std::map<std::string, std::string> missing = {
        {"HUEVISTA_IMAGE_LIBRARY", work.file("absent/libhv_image_files.so")}};
    const hvtest::ProcessResult help = huevista({"--help"}, missing);
    EXPECT_EQ(help.status, 0) << help.err;
    const hvtest::ProcessResult params = huevista({"params"}, missing);
    EXPECT_EQ(params.status, 0) << params.err;
    EXPECT_NE(params.out.find("\tExposure\t"), std::string::npos);

    const std::string in = source("16-bit.tif", OIIO::TypeDesc::UINT16, "none");
    const hvtest::ProcessResult render = huevista({"render", "--in", in, "--out", work.file("out.tif")}, missing);
    EXPECT_EQ(render.status, 1);
    EXPECT_NE(render.err.find("huevista render: cannot load the image library"), std::string::npos) << render.err;
    EXPECT_NE(render.err.find("absent/libhv_image_files.so"), std::string::npos) << render.err;
    EXPECT_FALSE(fs::exists(work.file("out.tif")));

    // Nor is the image library among the program's own libraries.
    EXPECT_EQ(hvtest::read_file(HUEVISTA_PATH).find("libOpenImageIO"), std::string::npos);
}

}  // namespace
