// The sample data folder: made by the maker, read back with the system's readers, and checked
// against the colour science it was computed from.

#include <gtest/gtest.h>

#include <OpenImageIO/imagebuf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>

#include "camera_profiles/camera_list.h"
#include "camera_profiles/camera_pack_loader.h"
#include "colour_science/transfer_curves.h"
#include "platform/system/run_program.h"
#include "resources/file_functions.h"
#include "resources/lut_files.h"
#include "resources/scrambled_container.h"
#include "tests/support/temp_dir.h"
#include "tools/sample_data/colour_conversions.h"
#include "tools/sample_data/data_folder.h"
#include "tools/sample_data/sample_profiles.h"
#include "tools/sample_data/test_chart.h"

namespace {

namespace fs = std::filesystem;
using sampledata::rgb;

// Trilinear lookup in an RGBA cube of n points per axis, red fastest (the 3D texture's filtering).
rgb lookup(const std::vector<float>& cube, int n, const rgb& v) {
    // Splits each coordinate into a lower lattice point and a fraction. With n = 64, 0.5 gives p =
    // 31.5, so lo = 31 and f = 0.5. At 1.0, p = 63 and the cap at n - 2 gives lo = 62 with f = 1,
    // which keeps lo + 1 inside the cube.
    const double in[3] = {v.x, v.y, v.z};
    int lo[3];
    double f[3];
    for (int a = 0; a < 3; ++a) {
        const double p = std::clamp(in[a], 0.0, 1.0) * (n - 1);
        lo[a] = std::min(static_cast<int>(p), n - 2);
        f[a] = p - lo[a];
    }
    double out[3] = {0, 0, 0};
    // The bits of corner choose the lower or upper neighbour on each axis: corner 5 (binary 101)
    // is upper in red, lower in green and upper in blue, with weight f[0] * (1 - f[1]) * f[2]. The
    // eight weights add up to 1.
    for (int corner = 0; corner < 8; ++corner) {
        double weight = 1;
        std::size_t index = 0;
        // Counted in lattice points, not floats; the read below multiplies by 4 for the RGBA
        // entries and leaves alpha out.
        const std::size_t stride[3] = {1, std::size_t(n), std::size_t(n) * n};
        for (int a = 0; a < 3; ++a) {
            const int bit = (corner >> a) & 1;
            weight *= bit ? f[a] : 1 - f[a];
            index += (lo[a] + bit) * stride[a];
        }
        for (int c = 0; c < 3; ++c) out[c] += weight * cube[4 * index + c];
    }
    return {out[0], out[1], out[2]};
}

// All tests of the suite share one folder, so a test that changes it must put it back. A failure
// to make the folder is kept as text in made, empty on success, and does not itself stop the
// tests.
class SampleData : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new hvtest::TempDir();
        made = copyOrMake(folder->path());
    }
    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
    }
    // A copy of the folder the build made with the same code (making it takes several seconds, and
    // every test process of this suite needs one), else made here.
    static std::string copyOrMake(const std::filesystem::path& where) {
        // The build's copy is used only if its marker `made` exists; a Huevista folder without the
        // marker is ignored and the data is made afresh.
        const std::filesystem::path built =
            std::filesystem::path(HUEVISTA_BINARY_DIR) / "test-sample-data-with-utility";
        if (!std::filesystem::exists(built / "made"))
            return sampledata::make_data_folder({where.string(), HVUTILITIES_PATH, ""});
        // The overload with an error code does not throw for file system errors, so a failed copy
        // reaches made as a message, just like a failure of the maker.
        std::error_code error;
        std::filesystem::copy(built / "Huevista", where / "Huevista", std::filesystem::copy_options::recursive, error);
        return error ? "cannot copy the build's sample data: " + error.message() : "";
    }
    static std::string root() { return folder->file("Huevista"); }
    // The reference points into the list from sample_profiles(), so that list must outlive the
    // call. An unknown id throws, as there is no profile to refer to.
    static const sampledata::SampleProfile& profile(std::int32_t id) {
        for (const auto& p : sampledata::sample_profiles())
            if (p.id == id) return p;
        throw std::runtime_error("no profile");
    }
    // Reads from PackSource rather than HVProfiles, so it also works for the pack that is not
    // installed.
    static camerapack::pack pack_of(std::int32_t id) {
        const std::string name = profile(id).pack;
        return camerapack::loader().load(root() + "/PackSource/" + name + "/" + name + ".pack");
    }
    // The curves work on three channels at once; the same value goes into all three and one is
    // read back.
    static float decode_one(colorscience::gamma::type key, float code) {
        return colorscience::gamma::to_linear.find(key)({code, code, code}, colorscience::data_range::full).x;
    }
    static float encode_one(colorscience::gamma::type key, float linear) {
        return colorscience::gamma::from_linear.find(key)({linear, linear, linear}, colorscience::data_range::full).x;
    }

    // A pointer, so that the folder is removed in TearDownTestSuite and not during the destruction
    // of statics at exit.
    static hvtest::TempDir* folder;
    static std::string made;
};

hvtest::TempDir* SampleData::folder = nullptr;
std::string SampleData::made;

TEST_F(SampleData, MadeAndReadBackByTheSystemsReaders) {
    ASSERT_EQ(made, "");
    EXPECT_EQ(sampledata::verify_data_folder(root()), "");
    CameraRecordList records;
    CameraIDMap map;
    CameraIDList ids;
    ASSERT_EQ(ParseCameras((root() + "/Resources/hvCameraList_v001.xml").c_str(), &records, &map, &ids), 0);
    std::set<std::string> log_makers;
    int downloadable = 0;
    for (const auto& [id, pointer] : map) {
        const auto& record = *static_cast<const CameraProfileInfo*>(pointer);
        const std::string pack = record.pack;
        const bool installed = FileExists((root() + "/HVProfiles/" + pack + "/" + pack + ".pack").c_str());
        EXPECT_TRUE(FileExists((root() + "/PackSource/" + pack + "/" + pack + ".pack").c_str())) << pack;
        EXPECT_TRUE(FileExists((root() + "/Resources/ViewLUTs/" + record.delog + ".tin").c_str())) << record.delog;
        // Counts the packs present in PackSource but not in HVProfiles; just one is expected, the
        // one that the download test fetches.
        downloadable += installed ? 0 : 1;
        if (profile(record.id).gamma != 17) log_makers.insert(record.manufacturer);
    }
    EXPECT_GE(log_makers.size(), 5u);
    EXPECT_EQ(downloadable, 1);
    // The records are not used after this point; log_makers holds its own copies of the names.
    CleanupCameras(&records, &map, &ids);
    for (const char* image : {"cp.bin", "dh.bin", "ds.bin", "dl.bin", "lh.bin", "ls.bin", "ll.bin"})
        EXPECT_TRUE(FileExists((root() + "/Resources/" + image).c_str())) << image;
}

TEST_F(SampleData, PackCurvesSampleTheDecoderAtEveryTenBitCode) {
    for (const auto& p : sampledata::sample_profiles()) {
        const camerapack::pack pack = pack_of(p.id);
        EXPECT_EQ(pack.gamma(), p.gamma);
        EXPECT_EQ(pack.gamut(), p.gamut);
        ASSERT_EQ(pack.cv_to_lin().points().size(), 1024u);
        for (int code : {0, 95, 512, 1023}) {
            const float cv = code / 1023.0f;
            // Exact equality is asked for because these codes fall on the curve's own 1024 points,
            // where nothing needs interpolating. The way back is allowed 1e-6, about a thousandth
            // of a ten-bit step (1/1023, or 0.00098).
            EXPECT_EQ(pack.cv_to_lin()(cv).y, decode_one(p.gamma, cv)) << p.name << " code " << code;
            EXPECT_NEAR(pack.lin_to_cv()(decode_one(p.gamma, cv)).y, cv, 1e-6f) << p.name;
        }
    }
}

// The camera match composes the source's forward LUT with the target's reverse LUT.
TEST_F(SampleData, ForwardAndReverseLUTsMeetInTheInterchangeSpace) {
    const auto& all = sampledata::sample_profiles();
    // Loaded once, in the order of the profiles, so packs[i] belongs to all[i] and the loop over
    // pairs need not read the files again.
    std::vector<camerapack::pack> packs;
    for (const auto& p : all) packs.push_back(pack_of(p.id));
    for (std::size_t s = 0; s < all.size(); ++s) {
        const auto& source = all[s];
        const camerapack::pack& from = packs[s];
        // Neutral code values stay neutral in the interchange space (white adapted to ACES white),
        // 18% grey at the interchange curve's value for it.
        const rgb grey_code{encode_one(source.gamma, 0.18f), encode_one(source.gamma, 0.18f),
                            encode_one(source.gamma, 0.18f)};
        const rgb interchange = lookup(from.forward_lut().data, 64, grey_code);
        EXPECT_NEAR(interchange.x, interchange.y, 2e-3) << source.name;
        EXPECT_NEAR(interchange.z, interchange.y, 2e-3) << source.name;
        const double grey_interchange = sampledata::interchange_encode(0.18);
        EXPECT_NEAR(interchange.y, grey_interchange, 3e-3) << source.name;
        // Includes the source itself as target, which makes that pair a round trip. The tolerance
        // of 4e-3 is about four ten-bit codes and leaves room for the interpolation in two cubes.
        for (std::size_t t = 0; t < all.size(); ++t) {
            const auto& target = all[t];
            const camerapack::pack& to = packs[t];
            const rgb matched = lookup(to.reverse_lut().data, 64, interchange);
            const double expected = encode_one(target.gamma, 0.18f);
            EXPECT_NEAR(matched.x, expected, 4e-3) << source.name << " -> " << target.name;
            EXPECT_NEAR(matched.y, expected, 4e-3) << source.name << " -> " << target.name;
            EXPECT_NEAR(matched.z, expected, 4e-3) << source.name << " -> " << target.name;
        }
    }
}

// The interchange holds every colour that any sample camera encodes within its code range: each
// camera's whole cube lands inside the cubes' domain, so no colour is clamped on its way through;
// and the interchange curve and its inverse undo each other across the domain, below 0 too.
TEST_F(SampleData, InterchangeHoldsEveryCodeValueOfEveryCamera) {
    for (const auto& p : sampledata::sample_profiles()) {
        const camerapack::pack pack = pack_of(p.id);
        // The limits alone would miss a NaN: std::min and std::max with these argument orders keep
        // the old value when v is NaN. Hence the separate finite flag.
        float lowest = 1.0f, highest = 0.0f;
        bool finite = true;
        for (std::size_t i = 0; i < pack.forward_lut().data.size(); i += 4)
            for (int c = 0; c < 3; ++c) {
                const float v = pack.forward_lut().data[i + c];
                finite = finite && std::isfinite(v);
                lowest = std::min(lowest, v);
                highest = std::max(highest, v);
            }
        // Checked for finiteness alone, alpha included; the limits below concern the forward
        // results, which serve as coordinates into a reverse cube.
        for (float v : pack.reverse_lut().data) finite = finite && std::isfinite(v);
        EXPECT_TRUE(finite) << p.name;
        EXPECT_GE(lowest, 0.0f) << p.name;
        EXPECT_LE(highest, 1.0f) << p.name;
    }
    for (double linear : {-80.0, -1.0, -0.074, -0.001, 0.0, 0.001, 0.18, 1.0, 550.0}) {
        const double u = sampledata::interchange_encode(linear);
        EXPECT_GT(u, 0.0) << linear;
        EXPECT_LT(u, 1.0) << linear;
        // The tolerance is absolute up to a magnitude of 1 and relative above it: 1e-9 for 0.001,
        // but 5.5e-7 for 550.
        EXPECT_NEAR(sampledata::interchange_decode(u), linear, 1e-9 * std::max(1.0, std::fabs(linear))) << linear;
    }
}

TEST_F(SampleData, ViewLUTShowsMiddleGreyAtItsRec709Level) {
    const auto& p = sampledata::chart_profile();
    char err[kFileMessageSize];
    unsigned char* bytes = nullptr;
    unsigned length = 0;
    ASSERT_EQ(
        UnscrambleDataFromFile((root() + "/Resources/ViewLUTs/" + p.delog + ".tin").c_str(), &bytes, &length, err), 0);
    // The lookups below take 64 points per axis, so the cube must hold 64 * 64 * 64 = 262144 RGBA
    // entries.
    std::vector<float> cube(4 * kViewLutEntries);
    ASSERT_EQ(LoadBinaryTextureFromBytes(bytes, static_cast<int>(length), cube.data(), err), 0);
    // The cube has its own floats by now, so the file's bytes can go before the lookups.
    delete[] bytes;
    const float code = encode_one(p.gamma, 0.18f);
    const rgb shown = lookup(cube, 64, {code, code, code});
    const double expected = encode_one(17, 0.18f);  // about 0.409
    EXPECT_NEAR(shown.x, expected, 3e-3);
    EXPECT_NEAR(shown.y, expected, 3e-3);
    EXPECT_NEAR(shown.z, expected, 3e-3);
    const rgb brightest = lookup(cube, 64, {1, 1, 1});
    EXPECT_LE(brightest.y, 1.0 + 1e-6);  // highlights roll off instead of leaving the display range
    EXPECT_GT(brightest.y, 0.95);
}

TEST_F(SampleData, ChartIsEncodedInTheChartCamerasCurve) {
    const auto& p = sampledata::chart_profile();
    OIIO::ImageBuf chart(root() + "/Samples/" + sampledata::chart_file_name());
    // Forces the pixels into memory as floats here, so an unreadable file stops the test before
    // any getpixel.
    ASSERT_TRUE(chart.read(0, 0, true, OIIO::TypeDesc::FLOAT));
    ASSERT_EQ(chart.spec().width, sampledata::kChartWidth);
    ASSERT_EQ(chart.spec().height, sampledata::kChartHeight);
    const struct {
        int x, y;
        double linear;
    } greys[] = {{5, 5, 0.18}, {720, 280, 0.36}, {80, 280, 0.18 / 128}, {1200, 280, 0.18 * 128}};
    for (const auto& g : greys) {
        float px[3];
        chart.getpixel(g.x, g.y, px, 3);
        for (float c : px) EXPECT_NEAR(decode_one(p.gamma, c), g.linear, g.linear * 1e-3) << g.x << "," << g.y;
    }
    float skin[3];
    chart.getpixel(300, 600, skin, 3);
    EXPECT_GT(skin[0], skin[1]);  // skin tones: red above green above blue
    EXPECT_GT(skin[1], skin[2]);
}

TEST_F(SampleData, InstalledUtilityToolDownloadsTheMissingPack) {
    const std::string tool = root() + "/HVUtilities.app/Contents/MacOS/HVUtilities";
    ASSERT_TRUE(FileExists(tool.c_str()));
    const sampledata::SampleProfile* missing = nullptr;
    // Keeps the last profile marked as not installed; the pointer stays null if there is none.
    for (const auto& p : sampledata::sample_profiles())
        if (!p.installed) missing = &p;
    ASSERT_NE(missing, nullptr);
    // Names the parent of the Huevista folder, not the folder itself. It is set just for the
    // child's run and removed before the checks, so that later tests do not inherit it.
    setenv("HUEVISTA_SUPPORT_DIR", folder->path().c_str(), 1);
    const int status =
        RunProgramAndWait(tool, {"DOWNLOAD", std::to_string(missing->id), missing->model + " - " + missing->name});
    unsetenv("HUEVISTA_SUPPORT_DIR");
    EXPECT_EQ(status, 0);
    const std::string installed = root() + "/HVProfiles/" + missing->pack + "/" + missing->pack + ".pack";
    // Loading the pack proves that it can be parsed, which a check for the file's existence would
    // not.
    EXPECT_NO_THROW(camerapack::loader().load(installed));
    // Puts the shared folder back to one missing pack, which the first test counts on if the tests
    // run in another order or are repeated in this process.
    fs::remove_all(root() + "/HVProfiles/" + missing->pack);
}

TEST(SampleDataMaker, CommandLine) {
    hvtest::TempDir dir;
    // Exit code 2 stands for a command line that cannot be used: no option at all, or --out
    // without its folder.
    EXPECT_EQ(RunProgramAndWait(SAMPLE_DATA_PATH, {}), 2);
    EXPECT_EQ(RunProgramAndWait(SAMPLE_DATA_PATH, {"--out"}), 2);
    const std::string out = dir.file("support");
    EXPECT_EQ(RunProgramAndWait(SAMPLE_DATA_PATH, {"--out", out}), 0);
    EXPECT_EQ(RunProgramAndWait(SAMPLE_DATA_PATH, {"--out", out}), 0);  // again over its own output
    EXPECT_EQ(sampledata::verify_data_folder(out + "/Huevista"), "");
}

}  // namespace
