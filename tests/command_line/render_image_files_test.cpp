// The images of huevista render, run as a user runs it: the output keeps the source's data type,
// compression, windows and metadata unless -d or --compression choose (and refuses what the format
// cannot hold); colour and alpha are taken by name and written with the association the output's
// format holds; a failed write leaves nothing behind; the commands that touch no image run without
// the image module.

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

    hvtest::ProcessResult render(const std::string& in, const std::string& out,
                                 const std::vector<std::string>& more = {}) const {
        std::vector<std::string> arguments = {"render", "--in", in, "--out", out};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return huevista(arguments);
    }

    std::string written(const std::string& name, const TestImage& image) const {
        const std::string path = work.file(name);
        EXPECT_TRUE(hvtest::WriteTestImage(path, image)) << path;
        return path;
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
        grey.channelNames = channels == 2 ? std::vector<std::string>{"Y", "A"} : std::vector<std::string>{"Y"};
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
        // JPEG compresses 8-bit samples: chosen alone, it writes them.
        {tiff16, "jpeg.tif", {"--compression", "jpeg:90"}, OIIO::TypeDesc::UINT8, "jpeg"},
        {png, "level.png", {"--compression", "zip:9"}, OIIO::TypeDesc::UINT8, ""},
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

// A data type, compression or quality the output's format does not hold is refused before any work,
// rather than replaced by another.
TEST_F(RenderImageFiles, WriteChoicesTheFormatCannotHoldAreRefused) {
    const std::string half = source("half.exr", OIIO::TypeDesc::HALF, "piz");
    struct Case {
        const char* out;
        std::vector<std::string> choices;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"float.png", {"-d", "float"}, "-d float cannot be written to .png files, which hold uint8 or uint16"},
        {"8-bit.exr", {"-d", "uint8"}, "-d uint8 cannot be written to .exr files, which hold half or float"},
        {"half.tif", {"-d", "half"}, "-d half cannot be written to .tif files"},
        {"half.dpx", {"-d", "half"}, "-d half cannot be written to .dpx files"},
        {"level.png", {"--compression", "zip:11"}, "--compression zip for .png files takes a level of 1 to 9"},
        {"level.exr", {"--compression", "zip:0"}, "takes a level of 1 to 9, not \"zip:0\""},
        {"quality.tif", {"--compression", "jpeg:101"}, "takes a quality of 1 to 100"},
        {"quality.tif", {"--compression", "lzw:5"}, "--compression lzw for .tif files takes no quality"},
        {"float-jpeg.tif", {"-d", "float", "--compression", "jpeg"}, "--compression jpeg holds uint8 samples only"},
        {"bilevel.tif", {"--compression", "ccittrle"}, "--compression for .tif files must be"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        const hvtest::ProcessResult result = render(half, work.file(c.out), c.choices);
        EXPECT_EQ(result.status, 2) << result.err;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
        EXPECT_FALSE(fs::exists(work.file(c.out)));
    }
}

// Colour is graded as the file holds it and written with the association its format holds: a PNG's
// colour and a TIFF's that says so are straight, an EXR's is associated with alpha. Pixels of alpha
// 0, 0.51, 0.25 and 1; the reference is the same colours without alpha, rendered the same way.
TEST_F(RenderImageFiles, AlphaIsWrittenWithTheAssociationTheOutputHolds) {
    const std::vector<float> alphas = {0.0f, 0.51f, 0.25f, 1.0f};
    const std::vector<float> colours = {0.36f, 0.78f, 0.48f, 0.4f, 0.6f, 0.2f, 0.7f, 0.3f, 0.5f, 0.2f, 0.4f, 0.8f};
    // The colours with their alphas, straight or associated, or (alpha 0) opaque.
    const auto image = [&](OIIO::TypeDesc type, bool withAlpha, bool straight) {
        TestImage made;
        made.width = 4, made.height = 1, made.channels = 4, made.type = type;
        made.straightAlpha = straight;
        for (int p = 0; p < 4; ++p) {
            const float alpha = withAlpha ? alphas[p] : 1.0f;
            for (int c = 0; c < 3; ++c) made.samples.push_back(colours[p * 3 + c] * (straight ? 1.0f : alpha));
            made.samples.push_back(alpha);
        }
        return made;
    };
    const std::string straightTiff = written("straight.tif", image(OIIO::TypeDesc::UINT16, true, true));
    const std::string opaqueTiff = written("opaque.tif", image(OIIO::TypeDesc::UINT16, false, true));
    const std::string associatedExr = written("associated.exr", image(OIIO::TypeDesc::FLOAT, true, false));
    const std::string opaqueExr = written("opaque.exr", image(OIIO::TypeDesc::FLOAT, false, false));
    const std::vector<std::string> lift = {"--set", "Lift=0.6"};  // lifts straight and associated colour apart
    struct Case {
        std::string in, opaque;
        std::vector<std::string> grade;
        const char* out;
        std::vector<std::string> choices;
        bool straight;  // the output's colour
        float tolerance;
    };
    const std::vector<Case> cases = {
        {straightTiff, opaqueTiff, lift, "straight-to.exr", {}, false, 1e-3f},
        {straightTiff, opaqueTiff, lift, "straight-to.tif", {}, true, 2.0f / 65535},
        {straightTiff, opaqueTiff, lift, "straight-to.png", {}, true, 2.0f / 65535},
        {associatedExr, opaqueExr, {}, "associated-to.png", {"-d", "uint16"}, true, 1.0f / 65535},
        {associatedExr, opaqueExr, {}, "associated-to.tif", {}, false, 1e-6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        const std::string reference = work.file(std::string("reference-") + c.out + ".exr");
        std::vector<std::string> exact = c.grade;
        exact.insert(exact.end(), {"-d", "float"});
        ASSERT_EQ(render(c.opaque, reference, exact).status, 0);
        std::vector<std::string> choices = c.grade;
        choices.insert(choices.end(), c.choices.begin(), c.choices.end());
        const hvtest::ProcessResult result = render(c.in, work.file(c.out), choices);
        ASSERT_EQ(result.status, 0) << result.err;
        const TestImage out = ReadTestImage(work.file(c.out)), graded = ReadTestImage(reference);
        ASSERT_EQ(out.channels, 4);
        EXPECT_EQ(out.straightAlpha, c.straight);
        for (int p = 0; p < 4; ++p) {
            EXPECT_NEAR(out.samples[p * 4 + 3], alphas[p], c.tolerance) << "pixel " << p;
            if (c.straight && alphas[p] == 0.0f) continue;  // a clear pixel's straight colour is anyone's
            for (int ch = 0; ch < 3; ++ch) {
                const float want = graded.samples[p * 4 + ch] * (c.straight ? 1.0f : alphas[p]);
                EXPECT_NEAR(out.samples[p * 4 + ch], want, c.tolerance) << "pixel " << p << " channel " << ch;
            }
        }
    }
}

// Colour channels are taken by name, alpha only from a channel the file marks as alpha; other
// channels are left out, and a line says which. An image of luminance and chroma is refused.
TEST_F(RenderImageFiles, ChannelsAreTakenByName) {
    // Every sample of every channel differs.
    const auto channels = [](std::vector<std::string> names, OIIO::TypeDesc type) {
        TestImage made;
        made.width = 5, made.height = 2, made.channels = static_cast<int>(names.size()), made.type = type;
        made.channelNames = std::move(names);
        for (int p = 0; p < 10; ++p)
            for (int c = 0; c < made.channels; ++c) made.samples.push_back(0.05f * p + 0.125f * c + 0.01f);
        return made;
    };
    struct Case {
        const char* file;
        TestImage image;
        std::vector<std::string> read;  // red, green, blue (and alpha), by name as the file reads
        const char* says;               // "": no line
    };
    const std::vector<Case> cases = {
        {"depth.exr", channels({"R", "G", "B", "Z"}, OIIO::TypeDesc::HALF), {"R", "G", "B"}, "leaves out Z"},
        {"layers.exr",
         channels({"diffuse.R", "diffuse.G", "diffuse.B", "spec.R", "spec.G", "spec.B"}, OIIO::TypeDesc::HALF),
         {"diffuse.R", "diffuse.G", "diffuse.B"},
         "reads diffuse.R, diffuse.G, diffuse.B as red, green and blue; leaves out spec.R, spec.G, spec.B"},
        {"layer-alpha.exr",
         channels({"spec.R", "diffuse.R", "diffuse.G", "diffuse.B", "diffuse.A"}, OIIO::TypeDesc::FLOAT),
         {"diffuse.R", "diffuse.G", "diffuse.B", "diffuse.A"},
         "and diffuse.A as alpha; leaves out spec.R"},
        // A fourth sample the file does not call alpha.
        {"extra.tif", channels({"R", "G", "B", "X"}, OIIO::TypeDesc::UINT16), {"R", "G", "B"}, "leaves out"},
        {"rgba.tif", channels({"R", "G", "B", "A"}, OIIO::TypeDesc::UINT16), {"R", "G", "B", "A"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string in = written(c.file, c.image);
        const std::string out = work.file(std::string("out-") + c.file);
        const hvtest::ProcessResult result = render(in, out);
        ASSERT_EQ(result.status, 0) << result.err;
        if (*c.says) {
            EXPECT_NE(result.err.find("huevista render: " + in + ": "), std::string::npos) << result.err;
            EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
        } else {
            EXPECT_EQ(result.err.find("huevista render: "), std::string::npos) << result.err;
        }
        const TestImage source = ReadTestImage(in), rendered = ReadTestImage(out);
        ASSERT_EQ(rendered.channels, static_cast<int>(c.read.size()));
        for (std::size_t k = 0; k < c.read.size(); ++k) {
            const auto named = std::find(source.channelNames.begin(), source.channelNames.end(), c.read[k]);
            ASSERT_NE(named, source.channelNames.end()) << c.read[k];
            const std::size_t from = named - source.channelNames.begin();
            for (int p = 0; p < 10; ++p)
                ASSERT_EQ(rendered.samples[p * rendered.channels + k], source.samples[p * source.channels + from])
                    << c.read[k] << " pixel " << p;
        }
    }

    const std::string chroma = written("chroma.exr", channels({"Y", "RY", "BY"}, OIIO::TypeDesc::HALF));
    const hvtest::ProcessResult refused = render(chroma, work.file("out-chroma.exr"));
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("cannot read image " + chroma + ": its channels are luminance and chroma"),
              std::string::npos)
        << refused.err;
    EXPECT_FALSE(fs::exists(work.file("out-chroma.exr")));
}

// A source of 1, 2 or 4 bits a sample cannot hold a grade: the output gets 8 bits and the grade, as
// a float output of the same grade has it.
TEST_F(RenderImageFiles, DepthsBelowEightBitsAreWrittenWithEight) {
    for (const int bits : {1, 2, 4}) {
        SCOPED_TRACE(bits);
        TestImage coarse;
        coarse.width = 4, coarse.height = 2, coarse.channels = 1, coarse.type = OIIO::TypeDesc::UINT8;
        coarse.bitsPerSample = bits;
        coarse.channelNames = {"Y"};
        const float top = float((1 << bits) - 1);
        for (int p = 0; p < 8; ++p) coarse.samples.push_back(float(p % (1 << bits)) / top);
        const std::string in = written("coarse.tif", coarse);
        const std::string out = work.file("graded.tif"), reference = work.file("graded.exr");
        ASSERT_EQ(render(in, out, {"--set", "Lift=0.6"}).status, 0);
        ASSERT_EQ(render(in, reference, {"--set", "Lift=0.6", "-d", "float"}).status, 0);
        const TestImage written = ReadTestImage(out), graded = ReadTestImage(reference);
        EXPECT_EQ(written.bitsPerSample, 8);
        ASSERT_EQ(written.samples.size(), graded.samples.size());
        for (std::size_t i = 0; i < graded.samples.size(); ++i)
            ASSERT_NEAR(written.samples[i], graded.samples[i], 0.5f / 255 + 1e-6f) << "sample " << i;
    }
}

// The data window's place and the display window go with the image where the format holds them
// (EXR both, DPX both, TIFF a place at or after the origin); elsewhere the image starts at the
// origin and is displayed whole.
TEST_F(RenderImageFiles, DataAndDisplayWindowsAreKeptWhereTheFormatHoldsThem) {
    const auto windowed = [&](const char* name, int x, int y) {
        TestImage image = hvtest::Ramp(64, 36, 3);
        image.type = OIIO::TypeDesc::HALF;
        image.x = x, image.y = y;
        image.fullX = 0, image.fullY = 0, image.fullWidth = 100, image.fullHeight = 60;
        return written(name, image);
    };
    const std::string before = windowed("before.exr", -10, -7), inside = windowed("inside.exr", 10, 7);
    struct Case {
        std::string in;
        const char* out;
        int x, y, fullWidth, fullHeight;  // fullWidth 0: not checked
    };
    const std::vector<Case> cases = {
        {before, "before.exr", -10, -7, 100, 60}, {inside, "inside.dpx", 10, 7, 100, 60},
        {inside, "inside.tif", 10, 7, 0, 0},      {before, "before.tif", 0, 0, 64, 36},
        {inside, "inside.png", 0, 0, 64, 36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        const std::string out = work.file(std::string("out-") + c.out);
        ASSERT_EQ(render(c.in, out).status, 0);
        const TestImage written = ReadTestImage(out), read = ReadTestImage(c.in);
        EXPECT_EQ(written.width, 64);
        EXPECT_EQ(written.height, 36);
        EXPECT_EQ(written.x, c.x);
        EXPECT_EQ(written.y, c.y);
        if (c.fullWidth != 0) {
            EXPECT_EQ(written.fullX, 0);
            EXPECT_EQ(written.fullY, 0);
            EXPECT_EQ(written.fullWidth, c.fullWidth);
            EXPECT_EQ(written.fullHeight, c.fullHeight);
        }
        ASSERT_EQ(written.samples.size(), read.samples.size());
        for (std::size_t i = 0; i < read.samples.size(); ++i)
            ASSERT_NEAR(written.samples[i], read.samples[i], 0.5f / 255 + 1e-4f) << "sample " << i;
    }
}

// The source's colour-space metadata stays while the grade keeps its colour space, and goes when
// the grade moves the pixels into another camera's or the project's.
TEST_F(RenderImageFiles, ColourSpaceMetadataGoesWhenTheGradeChangesTheColourSpace) {
    TestImage chart = hvtest::Ramp(24, 10, 3);
    chart.type = OIIO::TypeDesc::HALF;
    chart.chromaticities = {0.766f, 0.275f, 0.225f, 0.800f, 0.089f, -0.087f, 0.3127f, 0.3290f};
    const std::string in = written("gamut.exr", chart);
    const std::string source = "Source Camera=Sony/FX6/S-Log3 / S-Gamut3.Cine";
    struct Case {
        std::vector<std::string> grade;
        bool kept;
    };
    const std::vector<Case> cases = {
        {{"Saturation=120"}, true},
        {{source, "Exposure=0.5"}, true},
        {{source, "Target Camera=ARRI/ALEXA Mini/LogC3 / Wide Gamut 3"}, false},
        {{source, "Target Camera=ARRI/ALEXA Mini/LogC3 / Wide Gamut 3", "CST Only=on"}, false},
        {{source, "Apply Output Transform=on"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grade.back());
        std::vector<std::string> settings;
        for (const std::string& setting : c.grade) settings.insert(settings.end(), {"--set", setting});
        const std::string out = work.file("graded.exr");
        const hvtest::ProcessResult result = render(in, out, settings);
        ASSERT_EQ(result.status, 0) << result.err;
        const TestImage written = ReadTestImage(out);
        EXPECT_EQ(written.chromaticities, c.kept ? chart.chromaticities : std::vector<float>{});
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
