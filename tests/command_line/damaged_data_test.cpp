// The huevista program on a data folder with a damaged or planted file: it ends with its message,
// never hangs and never renders from a damaged file.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/command_line/sample_data_suite.h"
#include "tests/command_line/test_images.h"

namespace fs = std::filesystem;

namespace {

// Moves a file of the data folder aside for the scope of a test case and puts it back after.
class SetAside {
public:
    explicit SetAside(std::string path) : path_(std::move(path)), kept_(path_ + ".kept") { fs::rename(path_, kept_); }
    ~SetAside() {
        std::error_code ignored;
        fs::remove(path_, ignored);
        fs::rename(kept_, path_, ignored);
    }
    SetAside(const SetAside&) = delete;
    SetAside& operator=(const SetAside&) = delete;

    const std::string& kept() const { return kept_; }

private:
    std::string path_;
    std::string kept_;
};

class DamagedData : public hvtest::SampleDataSuite {
protected:
    std::string resource(const std::string& name) const {
        return (sample->path() / "Huevista" / "Resources" / name).string();
    }
    // The program under `timeout`, so that a hang ends as status 124 instead of holding the test.
    hvtest::ProcessResult run(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), {"-k", "5", "60", HUEVISTA_PATH});
        return hvtest::RunCapturing("/usr/bin/timeout", arguments, suiteSettings({}));
    }
};

TEST_F(DamagedData, APipeInPlaceOfAStartUpFileEndsTheStartUpWithoutWaiting) {
    const struct {
        const char* name;
        int status;
    } cases[] = {
        {"hvCameraList_v001.xml", 1},
        {"cp1.bin", 1},
        {"cpc.bin", 1},
        {"dh.bin", 0},  // a window image that cannot be read stays blank; the start-up goes on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SetAside original(resource(c.name));
        ASSERT_EQ(::mkfifo(resource(c.name).c_str(), 0600), 0);
        const hvtest::ProcessResult result = run({"params"});
        EXPECT_EQ(result.status, c.status) << result.out << result.err;
        if (c.status != 0) {
            EXPECT_NE(result.err.find("could not start"), std::string::npos) << result.err;
        }
    }
}

// Two profiles of one id in the camera list: the later one takes the id, and the log says which
// profile it hides.
TEST_F(DamagedData, AnIdGivenTwiceInTheCameraListIsSaid) {
    const std::string list = resource("hvCameraList_v001.xml");
    const SetAside original(list);
    std::string text = hvtest::read_file(original.kept());
    const std::size_t id = text.find("id=\"21\"");
    ASSERT_NE(id, std::string::npos);
    text.replace(id, 7, "id=\"12\"");
    hvtest::write_file(list, text);
    const hvtest::ProcessResult result = run({"cameras"});
    EXPECT_EQ(result.status, 0) << result.err;
    const std::string said =
        "Camera list: profile id 12 is given twice: ARRI ALEXA Mini LogC3 / Wide Gamut 3 hides "
        "Sony FX6 S-Log3 / S-Gamut3.Cine\n";
    EXPECT_NE(result.err.find(said), std::string::npos) << result.err;
}

// The view LUT file as its plain payload and its substitution table, and back.
struct OpenedViewLut {
    explicit OpenedViewLut(const std::string& file) : trailer(file.substr(file.size() - 429)) {
        payload = file.substr(0, file.size() - 429);
        for (char& byte : payload) byte = trailer[static_cast<unsigned char>(byte)];
    }
    std::string sealed() const {
        unsigned char scramble[256];
        for (int k = 0; k < 256; ++k) scramble[static_cast<unsigned char>(trailer[k])] = static_cast<unsigned char>(k);
        std::string file = payload;
        for (char& byte : file) byte = static_cast<char>(scramble[static_cast<unsigned char>(byte)]);
        return file + trailer;
    }
    void setFloat(std::size_t index, std::uint32_t bits) { std::memcpy(payload.data() + 4 * index, &bits, 4); }

    std::string payload;
    std::string trailer;  // table and filler
};

TEST_F(DamagedData, ADamagedViewLutIsNotRendered) {
    const std::string lut = resource("ViewLUTs/SLog3_SGamut3Cine_to_Rec709.tin");
    const std::string sound = hvtest::read_file(lut);
    ASSERT_EQ(sound.size(), 3146157u);
    std::string zeroedTable = sound;
    std::fill(zeroedTable.end() - 429, zeroedTable.end() - 173, '\0');
    OpenedViewLut notANumber(sound), infinite(sound);
    notANumber.setFloat(3 * 1000 + 1, 0x7FC00000u);
    infinite.setFloat(3 * 262143 + 2, 0xFF800000u);
    const struct {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        // Appended bytes move the table: what is read in its place is no permutation.
        {"100 bytes appended", sound + std::string(100, '\x40'), "has a damaged substitution table!"},
        {"zeroed table", zeroedTable, "has a damaged substitution table!"},
        {"a NaN", notANumber.sealed(), "holds values that are not finite numbers!"},
        {"an infinity", infinite.sealed(), "holds values that are not finite numbers!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SetAside original(lut);
        hvtest::write_file(lut, c.bytes);
        const std::string picture = work.file("out.png");
        const hvtest::ProcessResult result = run({"render", "--in", chart(), "--out", picture, "--set",
                                                  "Source Camera=12", "--set", "Apply Output Transform=1"});
        EXPECT_NE(result.status, 0);
        EXPECT_NE(result.status, 124) << "hung";
        EXPECT_NE((result.out + result.err).find("View LUT file " + lut + " " + c.message), std::string::npos)
            << result.out << result.err;
        EXPECT_FALSE(fs::exists(picture));
    }
}

// A longer payload is read for its first 64^3 entries; the rest is ignored.
TEST_F(DamagedData, AViewLutWithALongerPayloadRendersAsTheSoundOne) {
    const std::string lut = resource("ViewLUTs/SLog3_SGamut3Cine_to_Rec709.tin");
    const std::string sound = hvtest::read_file(lut);
    const std::vector<std::string> arguments = {
        "--in", chart(), "--set", "Source Camera=12", "--set", "Apply Output Transform=1", "-d", "float"};
    const auto renderTo = [&](const std::string& picture) {
        std::vector<std::string> command = {"render", "--out", picture};
        command.insert(command.end(), arguments.begin(), arguments.end());
        const hvtest::ProcessResult result = run(command);
        EXPECT_EQ(result.status, 0) << result.out << result.err;
        return hvtest::ReadTestImage(picture).samples;
    };
    const std::vector<float> expected = renderTo(work.file("sound.tif"));

    OpenedViewLut longer(sound);
    longer.payload += std::string(1000, '\x7F');  // NaNs, were they read
    const SetAside original(lut);
    hvtest::write_file(lut, longer.sealed());
    const std::vector<float> rendered = renderTo(work.file("longer.tif"));
    EXPECT_FALSE(expected.empty());
    EXPECT_TRUE(rendered == expected) << "the longer file renders differently";
}

}  // namespace
