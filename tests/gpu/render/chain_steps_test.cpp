// Which kernels the chain dispatches for which settings, in which order and with which parameter
// blocks, recorded from the command buffer each render commits; and the pictures of the steps that
// change colour (exposure, white balance, false colour, the view LUT, legal-range packs) against
// the colour science computed on the CPU.

#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "colour_science/colour_tables.h"
#include "colour_science/transfer_curves.h"
#include "colour_science/white_balance.h"
#include "gpu/data_manager.h"
#include "gpu/kernel_params.h"
#include "platform/compute/compute_testing.h"
#include "platform/compute/mtl_device.h"
#include "platform/host/host_frame_render.h"
#include "platform/log/shr_log.h"
#include "tests/gpu/render/render_fixture.h"

namespace {

using namespace rendertest;
using compute_testing::RecordedDispatch;
using math::vector3;

constexpr int kWidth = 8;
constexpr int kHeight = 4;  // 240 histogram rows
constexpr colorscience::data_range::type kFull = colorscience::data_range::full;

const math::matrix4<float>& RgbToXyz(int gamut) { return *colorscience::rgb_to_xyz_matrices().find(gamut); }
const math::matrix4<float>& XyzToRgb(int gamut) { return *colorscience::xyz_to_rgb_matrices().find(gamut); }
vector3<float> Decode(int transfer, vector3<float> v) {
    return colorscience::gamma::to_linear.find(transfer)(v, kFull);
}
vector3<float> Encode(int transfer, vector3<float> v) {
    return colorscience::gamma::from_linear.find(transfer)(v, kFull);
}
vector3<float> Grey(float v) { return {v, v, v}; }
vector3<float> Scaled(float k, vector3<float> v) { return {k * v.x, k * v.y, k * v.z}; }

// ---- Recording -------------------------------------------------------------------------------

// Keeps the dispatches of every frame's command buffer committed while it exists.
class ChainRecorder {
public:
    ChainRecorder() {
        compute_testing::setCommitObserver([this](const std::string& label, const std::vector<RecordedDispatch>& d) {
            if (label != "Huevista Command Buffer") return;  // not the camera-match composition
            std::lock_guard<std::mutex> guard(lock_);
            frames_.push_back(d);
        });
    }
    ~ChainRecorder() { compute_testing::setCommitObserver({}); }
    std::vector<std::vector<RecordedDispatch>> frames() const {
        std::lock_guard<std::mutex> guard(lock_);
        return frames_;
    }

private:
    mutable std::mutex lock_;
    std::vector<std::vector<RecordedDispatch>> frames_;
};

template <class Block>
Block BlockOf(const std::vector<std::uint8_t>& bytes) {
    Block block{};
    if (bytes.size() >= sizeof block) std::memcpy(&block, bytes.data(), sizeof block);
    return block;
}

std::string Floats(std::initializer_list<float> values) {
    std::string text = "{";
    for (float v : values) {
        char number[32];
        std::snprintf(number, sizeof number, "%s%g", text.size() > 1 ? " " : "", v);
        text += number;
    }
    return text + "}";
}
std::string Ints(std::initializer_list<long long> values) {
    std::ostringstream text;
    text << "{";
    const char* separator = "";
    for (long long v : values) text << std::exchange(separator, " ") << v;
    text << "}";
    return text.str();
}

// A camera's pack as the data folder holds it.
std::shared_ptr<camerapack::pack> PackOf(const TestCamera& camera) {
    GlobalData* global = TestGlobalRecord();
    pthread_mutex_lock(&global->renderLock);
    std::shared_ptr<camerapack::pack> pack = global->dataManager->CameraPackCO(camera.id);
    global->dataManager->CameraPackCI(camera.id);
    pthread_mutex_unlock(&global->renderLock);
    return pack;
}

std::vector<std::uint8_t> PointBytes(const math::linear_spline<float>& curve) {
    std::vector<std::uint8_t> bytes;
    for (const auto& p : curve.points()) {
        const float xy[2] = {static_cast<float>(p.x), static_cast<float>(p.y)};
        bytes.insert(bytes.end(), reinterpret_cast<const std::uint8_t*>(xy),
                     reinterpret_cast<const std::uint8_t*>(xy + 2));
    }
    return bytes;
}

// Names for the curve tables and matrices a dispatch binds, so that the expected chains read as
// the steps they are.
class Names {
public:
    Names() {
        for (auto [camera, name] : {std::pair{kCameraA, "A"}, {kCameraB, "B"}, {kCineon, "Cineon"}, {kLegalB, "L"}}) {
            const auto pack = PackOf(camera);
            curves_.push_back({PointBytes(pack->cv_to_lin()), std::string(name) + ".cv_to_lin"});
            curves_.push_back({PointBytes(pack->lin_to_cv()), std::string(name) + ".lin_to_cv"});
            // The linear value of the camera's clipping point: its curve at code value 1 of the
            // full-range camera.
            clipLevels_.push_back({Decode(camera.transfer, Grey(1.0f)).x, std::string("clip(") + name + ")"});
        }
        for (int gamut : {12, 15}) {
            matrices_.push_back({RgbToXyz(gamut), "rgb_to_xyz(" + std::to_string(gamut) + ")"});
            matrices_.push_back({XyzToRgb(gamut), "xyz_to_rgb(" + std::to_string(gamut) + ")"});
        }
        matrices_.push_back({math::matrix4<float>::identity(), "identity"});
        colorscience::white_balance_model warmer(12);
        warmer.set_kelvin(1000.0f);
        matrices_.push_back({warmer.white_balance_matrix(), "wb(12, +1000 K)"});
    }

    std::string curve(const std::vector<std::uint8_t>& bytes) const {
        for (const auto& [points, name] : curves_)
            if (points == bytes) return name;
        return "curve?";
    }
    // Per-frame matrices are products of the tables' matrices with adaptations between whites
    // that are nearly the same here (every test colour space has the D65 white): they are named
    // after the table matrix they come within 1e-3 of.
    std::string matrix(const std::vector<std::uint8_t>& bytes) const {
        if (bytes.size() != 64) return "matrix?";
        float m[16];
        std::memcpy(m, bytes.data(), 64);
        for (const auto& [reference, name] : matrices_) {
            float worst = 0.0f;
            for (int i = 0; i < 16; ++i) worst = std::max(worst, std::fabs(m[i] - reference.m[i]));
            if (worst < 1e-3f) return name;
        }
        return "matrix?";
    }
    std::string clipLevel(float level) const {
        if (level == 0.0f) return "0";
        for (const auto& [reference, name] : clipLevels_)
            if (std::fabs(level - reference) <= 1e-5f * reference) return name;
        return std::to_string(level);
    }

private:
    std::vector<std::pair<std::vector<std::uint8_t>, std::string>> curves_;
    std::vector<std::pair<math::matrix4<float>, std::string>> matrices_;
    std::vector<std::pair<float, std::string>> clipLevels_;
};

const Names& TheNames() {
    static const Names names;
    return names;
}

// Whether a point count names exactly the points of the buffer beside it.
std::string CountCheck(std::uint32_t count, const std::vector<std::uint8_t>& points) {
    return count * 8u == points.size()
               ? ""
               : " (count " + std::to_string(count) + " of " + std::to_string(points.size() / 8) + " points)";
}

// One dispatch as "kernel" followed by its key bindings and parameter block.
std::string Describe(const RecordedDispatch& d) {
    const Names& names = TheNames();
    const auto& b = d.buffers;
    const std::string& k = d.kernel;
    if (k == "ApplyTransferFunction") {
        return k + " " + names.curve(b[1]) + CountCheck(BlockOf<CurveParams>(b[0]).count, b[1]);
    }
    if (k == "ApplyColorManagementConversionFromFCP" || k == "ApplyColorManagementConversionToFCP") {
        const auto p = BlockOf<ColorConversionParams>(b[0]);
        return k + " " + Ints({p.fromGamut, p.toGamut, p.fromTransfer, p.toTransfer});
    }
    if (k == "ApplyExposure") {
        const auto p = BlockOf<ExposureParams>(b[0]);
        char stops[32];
        std::snprintf(stops, sizeof stops, "%g", p.exposure);
        return k + " {" + stops + " clip " + std::to_string(p.clip) + " " + names.clipLevel(p.clipLevel) + "}";
    }
    if (k == "Apply4x4Matrix") return k + " " + names.matrix(b[0]);
    if (k == "ApplyWhiteBalance")
        return k + " " + names.matrix(b[0]) + " " + names.matrix(b[1]) + " " + names.matrix(b[2]);
    if (k == "Apply3dLUT") return k + (d.textures[2] ? " lut" : " without a lut");
    if (k == "ApplyColorWheels") {
        const auto p = BlockOf<ColorWheelParams>(b[0]);
        return k + " " +
               Floats({p.shadowsHue, p.shadowsAmount2, p.midsHue, p.midsAmount2, p.highlightsHue, p.highlightsAmount2});
    }
    if (k == "ApplyLiftGammaGain") {
        const auto p = BlockOf<LiftGammaGainParams>(b[0]);
        return k + " " + Floats({p.lift, p.gamma, p.gain});
    }
    if (k == "ApplyLevels") {
        const auto p = BlockOf<LevelsParams>(b[0]);
        return k + " " + Floats({p.black, p.mid, p.white});
    }
    if (k == "ApplySaturation") return k + " " + Floats({BlockOf<SaturationParams>(b[0]).saturation});
    if (k == "ApplyYRGBCurve") return k + CountCheck(BlockOf<CurveParams>(b[0]).count, b[1]);
    if (k == "ApplyRGBCurves") {
        const auto c = BlockOf<CurveCountParams>(b[0]);
        return k + CountCheck(c.first, b[1]) + CountCheck(c.second, b[2]) + CountCheck(c.third, b[3]);
    }
    if (k == "ApplyHSLCurves") {
        const auto c = BlockOf<CurveCountParams>(b[3]);
        return k + CountCheck(c.first, b[0]) + CountCheck(c.second, b[1]) + CountCheck(c.third, b[2]);
    }
    if (k.find("FalseColor") != std::string::npos) {
        const auto p = BlockOf<FalseColorParams>(b[0]);
        return k + " " + Ints({p.projectGamut, p.projectTransfer}) + " " + names.curve(b[1]) + " " +
               names.matrix(b[2]) + CountCheck(p.count, b[1]);
    }
    if (k == "ApplyViewTransform") {
        const auto p = BlockOf<ViewTransformParams>(b[0]);
        return k + " " + Ints({p.outputGamut, p.outputTransfer}) + " " + names.curve(b[1]) + " " + names.matrix(b[2]) +
               " " + names.matrix(b[3]) + CountCheck(p.count, b[1]);
    }
    if (k == "ResizeForHistogram") {
        const auto p = BlockOf<HistogramParams>(b[1]);
        return k + " " + Ints({p.width, p.pitch, p.rows});
    }
    return k;
}

// ---- Rendering -------------------------------------------------------------------------------

using Settings = std::vector<std::pair<std::string, std::string>>;

std::shared_ptr<FxHostInstance> InstanceWith(FxHost& host, const Settings& settings) {
    auto instance = NewInstance(host);
    for (const auto& [name, value] : settings) Set(host, *instance, name, value);
    return instance;
}

// One frame rendered in one tile: the output and the dispatches of its command buffer.
struct Rendered {
    std::vector<float> rgba;
    std::vector<std::string> steps;
};

Rendered RenderRecorded(FxHostInstance& instance, const std::vector<float>& rgba, int width, int height,
                        HostPixelFormat format = HostPixelFormat::RGBA32F) {
    Rendered result;
    ChainRecorder recorder;
    FrameRenderOptions options;
    options.tileSize = 64;
    FxError error;
    const std::optional<HostFrame> out =
        RenderFrameInTiles(instance, FrameOf(width, height, format, rgba), options, &error);
    if (!out) {
        ADD_FAILURE() << "render failed: " << error.code << " " << error.text();
        return result;
    }
    result.rgba = out->toRGBAFloat();
    const auto frames = recorder.frames();
    if (frames.size() != 1) {
        ADD_FAILURE() << frames.size() << " command buffers for one tile";
        return result;
    }
    for (const RecordedDispatch& d : frames.front()) result.steps.push_back(Describe(d));
    return result;
}

// Code values of camera A: greys and colours around them from 0.15 to `top`.
std::vector<float> CodeValues(int width, int height, float top = 0.85f) {
    const int n = width * height;
    std::vector<float> rgba(4 * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const float grey = 0.15f + (top - 0.15f) * static_cast<float>(i) / static_cast<float>(n - 1);
        const float tilt = (i % 3 == 0) ? 0.0f : (i % 3 == 1 ? 0.04f : -0.04f);
        float* p = &rgba[4 * static_cast<std::size_t>(i)];
        p[0] = grey + tilt, p[1] = grey, p[2] = grey - tilt, p[3] = 1.0f;
    }
    return rgba;
}

// The largest difference between the output and `expected` of each input pixel.
float WorstDifference(const std::vector<float>& in, const std::vector<float>& out,
                      const std::function<vector3<float>(vector3<float>)>& expected) {
    float worst = 0.0f;
    if (out.size() != in.size()) return INFINITY;
    for (std::size_t i = 0; i < in.size(); i += 4) {
        const vector3<float> e = expected({in[i], in[i + 1], in[i + 2]});
        worst = std::max({worst, std::fabs(out[i] - e.x), std::fabs(out[i + 1] - e.y), std::fabs(out[i + 2] - e.z)});
    }
    return worst;
}

// ---- Which kernels run ---------------------------------------------------------------------

const std::string kCopy = "CopyTexture";
const std::string kHistogram = "ResizeForHistogram {480 480 240}";
const std::string kDecodeA = "ApplyTransferFunction A.cv_to_lin";
const std::string kEncodeA = "ApplyTransferFunction A.lin_to_cv";
const std::string kDecodeB = "ApplyTransferFunction B.cv_to_lin";
const std::string kEncodeB = "ApplyTransferFunction B.lin_to_cv";
const std::string kToXyzA = "Apply4x4Matrix rgb_to_xyz(12)";
const std::string kFromXyzA = "Apply4x4Matrix xyz_to_rgb(12)";
const std::string kMatch = "Apply3dLUT lut";

struct ChainCase {
    const char* name;
    Settings settings;
    std::vector<std::string> steps;
    unsigned hostPrimaries = 0;
    HostPixelFormat format = HostPixelFormat::RGBA32F;
};

const std::vector<ChainCase>& ChainCases() {
    static const std::vector<ChainCase> cases = {
        // Without a camera only the grading tools run, whatever else is asked.
        {"NoCamera",
         {{"7", "1"}, {"8", "200"}, {"11", "1"}, {"12", "0"}, {"5", "3"}, {"24", "150"}},
         {kCopy, "ApplySaturation {1.5}", kHistogram, kCopy}},
        // Source only: exposure always before, back with the source's own matrix and curve.
        {"SourceOnlyExposure",
         {{"3", "2"}, {"7", "1"}},
         {kCopy, kDecodeA, "ApplyExposure {1 clip 0 0}", kToXyzA, kFromXyzA, kEncodeA, kHistogram, kCopy}},
        {"SourceOnlyBGRA",
         {{"3", "2"}},
         {kCopy, "Swizzle", kDecodeA, kToXyzA, kFromXyzA, kEncodeA, kHistogram, "Swizzle", kCopy},
         0,
         HostPixelFormat::BGRA8},
        // Negative exposure with a match runs in the source's light, unclipped.
        {"MatchExposureDown",
         {{"3", "2"}, {"5", "3"}, {"7", "-1"}},
         {kCopy, kDecodeA, "ApplyExposure {-1 clip 0 0}", kToXyzA, kFromXyzA, kEncodeA, kMatch, kHistogram, kCopy}},
        // Positive exposure with a match runs after it, in the target's light, within its clip.
        {"MatchExposureUp",
         {{"3", "2"}, {"5", "3"}, {"7", "1"}},
         {kCopy, kDecodeA, kToXyzA, kFromXyzA, kEncodeA, kMatch, kDecodeB, "ApplyExposure {1 clip 1 clip(B)}", kEncodeB,
          kHistogram, kCopy}},
        // Colour-space conversion only, footage and output declared legal range: positive exposure
        // runs before (there is no match to run after), the adaptation into the target's RGB,
        // the target's curve, and a range conversion on each side.
        {"ColourSpaceOnlyLegalRanges",
         {{"3", "2"}, {"5", "3"}, {"10", "1"}, {"4", "0"}, {"6", "0"}, {"7", "1"}},
         {kCopy, "LimitedToFullConversion", kDecodeA, "ApplyExposure {1 clip 0 0}", kToXyzA,
          "Apply4x4Matrix xyz_to_rgb(15)", kEncodeB, "FullToLimitedConversion", kHistogram, kCopy}},
        {"WhiteBalance",
         {{"3", "2"}, {"8", "1000"}},
         {kCopy, kDecodeA, kToXyzA, "ApplyWhiteBalance rgb_to_xyz(12) xyz_to_rgb(12) wb(12, +1000 K)", kFromXyzA,
          kEncodeA, kHistogram, kCopy}},
        // False colour reads the source camera's code values without a target...
        {"FalseColourSourceOnly",
         {{"3", "2"}, {"12", "0"}, {"13", "2"}},
         {kCopy, kDecodeA, kToXyzA, kFromXyzA, kEncodeA, "ApplyMiddleGreyFalseColor {12 17} A.cv_to_lin rgb_to_xyz(12)",
          kHistogram, kCopy}},
        // ...and the target camera's with one; it wins over the output transform, and its picture
        // leaves in the project's encoding.
        {"FalseColourWithTarget",
         {{"3", "2"}, {"5", "3"}, {"12", "1"}, {"13", "3"}, {"11", "1"}, {"41", "2"}},
         {kCopy, kDecodeA, kToXyzA, kFromXyzA, kEncodeA, kMatch,
          "ApplySkinToneFalseColor {15 31} B.cv_to_lin rgb_to_xyz(15)",
          "ApplyColorManagementConversionToFCP {15 12 31 17}", kHistogram, kCopy}},
        {"FalseColourTemperature",
         {{"3", "2"}, {"12", "1"}, {"13", "0"}},
         {kCopy, kDecodeA, kToXyzA, kFromXyzA, kEncodeA, "ApplyTempFalseColor {12 17} A.cv_to_lin rgb_to_xyz(12)",
          kHistogram, kCopy}},
        // The output transform: the view LUT for Rec.709, the view transform for the others.
        {"OutputTransformRec709",
         {{"3", "2"}, {"11", "1"}, {"41", "0"}},
         {kCopy, kDecodeA, kToXyzA, kFromXyzA, kEncodeA, kMatch, kHistogram, kCopy}},
        {"OutputTransformHLGWithTarget",
         {{"3", "2"}, {"5", "3"}, {"11", "1"}, {"41", "1"}},
         {kCopy, kDecodeA, kToXyzA, kFromXyzA, kEncodeA, kMatch,
          "ApplyViewTransform {15 24} B.cv_to_lin rgb_to_xyz(15) identity",
          "ApplyColorManagementConversionToFCP {15 12 24 17}", kHistogram, kCopy}},
        {"OutputTransformPQ",
         {{"3", "2"}, {"11", "1"}, {"41", "2"}},
         {kCopy, kDecodeA, kToXyzA, kFromXyzA, kEncodeA,
          "ApplyViewTransform {15 31} A.cv_to_lin rgb_to_xyz(12) identity",
          "ApplyColorManagementConversionToFCP {15 12 31 17}", kHistogram, kCopy}},
        {"OutputTransformRec2020",
         {{"3", "2"}, {"11", "1"}, {"41", "3"}},
         {kCopy, kDecodeA, kToXyzA, kFromXyzA, kEncodeA,
          "ApplyViewTransform {15 17} A.cv_to_lin rgb_to_xyz(12) identity",
          "ApplyColorManagementConversionToFCP {15 12 17 17}", kHistogram, kCopy}},
        // A wide-gamut host: into the camera's codec space and back out of it.
        {"WideGamutHost",
         {{"3", "2"}},
         {kCopy, "ApplyColorManagementConversionFromFCP {15 12 17 17}", kDecodeA, kToXyzA, kFromXyzA, kEncodeA,
          "ApplyColorManagementConversionToFCP {12 15 17 17}", kHistogram, kCopy},
         1},
        // A codec tagged with the camera's own curve converts even in a Rec.709 host.
        {"CodecCurveOfItsOwn",
         {{"3", "4"}},
         {kCopy, "ApplyColorManagementConversionFromFCP {12 12 17 20}", "ApplyTransferFunction Cineon.cv_to_lin",
          "Apply4x4Matrix rgb_to_xyz(15)", "Apply4x4Matrix xyz_to_rgb(15)", "ApplyTransferFunction Cineon.lin_to_cv",
          "ApplyColorManagementConversionToFCP {12 12 20 17}", kHistogram, kCopy}},
        // Every grading tool, in the order wheels, lift-gamma-gain, master curve, RGB curves,
        // levels, saturation; the output transform; the HSL curves last.
        {"EveryGradingTool",
         {{"3", "2"},
          {"11", "1"},
          {"41", "1"},
          {"15", "0.5"},
          {"16", "0.3"},
          {"17", "1"},
          {"18", "0.2"},
          {"19", "2"},
          {"20", "0.1"},
          {"21", "0.6"},
          {"22", "0.45"},
          {"23", "0.7"},
          {"24", "150"},
          {"25", "0.1"},
          {"26", "0.4"},
          {"27", "0.9"},
          {"28", "0,0 0.5,0.6 1,1"},
          {"30", "0,0 0.4,0.5 1,1"},
          {"33", "0.3,0.1 0.6,-0.1"}},
         {kCopy, kDecodeA, kToXyzA, kFromXyzA, kEncodeA, "ApplyColorWheels {0.5 0.09 1 0.04 2 0.01}",
          "ApplyLiftGammaGain {0.1 -0.05 0.2}", "ApplyYRGBCurve", "ApplyRGBCurves", "ApplyLevels {0.1 0.4 0.9}",
          "ApplySaturation {1.5}", "ApplyViewTransform {15 24} A.cv_to_lin rgb_to_xyz(12) identity", "ApplyHSLCurves",
          "ApplyColorManagementConversionToFCP {15 12 24 17}", kHistogram, kCopy}},
    };
    return cases;
}

void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.name; }

class ChainSteps : public ::testing::TestWithParam<ChainCase> {};

TEST_P(ChainSteps, DispatchesTheStepsOfTheSettingsInOrder) {
    const ChainCase& c = GetParam();
    FxHost host(HuevistaFactory());
    host.setColorPrimaries(c.hostPrimaries);
    auto instance = InstanceWith(host, c.settings);
    const Rendered rendered = RenderRecorded(*instance, CodeValues(kWidth, kHeight), kWidth, kHeight, c.format);
    EXPECT_EQ(rendered.steps, c.steps);
}

INSTANTIATE_TEST_SUITE_P(RenderChain, ChainSteps, ::testing::ValuesIn(ChainCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Pictures --------------------------------------------------------------------------------

// Exposure in the source's light without a target or before the match, and in the target's light
// after it, clipped at the target camera's clipping point (the brightest pixels reach it).
TEST(RenderChainPictures, ExposureEqualsTheColourScience) {
    const auto sourceOnly = [](vector3<float> cv) {
        return Encode(kCameraA.transfer, Scaled(2.0f, Decode(kCameraA.transfer, cv)));
    };
    const auto darkerThenMatched = [](vector3<float> cv) {
        return MatchOnCPU(kCameraA, kCameraB, Encode(kCameraA.transfer, Scaled(0.5f, Decode(kCameraA.transfer, cv))));
    };
    const auto matchedThenBrighter = [](vector3<float> cv) {
        const float clip = Decode(kCameraB.transfer, Grey(1.0f)).x;
        const vector3<float> lin = Scaled(2.0f, Decode(kCameraB.transfer, MatchOnCPU(kCameraA, kCameraB, cv)));
        return Encode(kCameraB.transfer, {std::min(lin.x, clip), std::min(lin.y, clip), std::min(lin.z, clip)});
    };
    const struct {
        const char* name;
        Settings settings;
        float top;  // the brightest code value of the picture
        std::function<vector3<float>(vector3<float>)> expected;
        float tolerance;  // the sampled curves; with a match, also its two 64-point cubes
    } cases[] = {
        {"source only, +1", {{"3", "2"}, {"7", "1"}}, 0.85f, sourceOnly, 5e-4f},
        {"before the match, -1", {{"3", "2"}, {"5", "3"}, {"7", "-1"}}, 0.85f, darkerThenMatched, 2e-3f},
        {"after the match, +1", {{"3", "2"}, {"5", "3"}, {"7", "1"}}, 0.99f, matchedThenBrighter, 2e-3f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FxHost host(HuevistaFactory());
        auto instance = InstanceWith(host, c.settings);
        const std::vector<float> in = CodeValues(16, 8, c.top);
        const Rendered rendered = RenderRecorded(*instance, in, 16, 8);
        EXPECT_LE(WorstDifference(in, rendered.rgba, c.expected), c.tolerance);
    }
}

TEST(RenderChainPictures, WhiteBalanceEqualsTheColourScience) {
    for (auto [temperature, tint] : {std::pair{"1000", "0"}, {"-1500", "20"}}) {
        SCOPED_TRACE(std::string(temperature) + " K, tint " + tint);
        FxHost host(HuevistaFactory());
        auto instance = InstanceWith(host, {{"3", "2"}, {"8", temperature}, {"9", tint}});
        colorscience::white_balance_model model(kCameraA.gamut);
        model.set_kelvin(std::stof(temperature));
        model.set_tint(std::stof(tint));
        const math::matrix4<float> toXyz = RgbToXyz(kCameraA.gamut), fromXyz = XyzToRgb(kCameraA.gamut);
        const math::matrix4<float> balance = model.white_balance_matrix();
        const auto expected = [&](vector3<float> cv) {
            return Encode(kCameraA.transfer, fromXyz * (balance * (toXyz * Decode(kCameraA.transfer, cv))));
        };
        const std::vector<float> in = CodeValues(16, 8);
        const Rendered rendered = RenderRecorded(*instance, in, 16, 8);
        EXPECT_LE(WorstDifference(in, rendered.rgba, expected), 5e-4f);
        // And the balance moved the picture: the check above cannot pass by doing nothing.
        EXPECT_GT(WorstDifference(in, rendered.rgba, [](vector3<float> cv) { return cv; }), 0.01f);
    }
}

// The middle-grey display marks 18% grey of the camera whose code values the image holds (the
// target's when there is one) and shows every other grey as its own luminance in the project's
// Rec.709 encoding.
TEST(RenderChainPictures, FalseColourReadsTheCameraWhoseCodeValuesTheImageHolds) {
    const struct {
        const char* name;
        Settings settings;
    } cases[] = {
        {"source only", {{"3", "2"}, {"12", "0"}, {"13", "2"}}},
        {"with a target", {{"3", "2"}, {"5", "3"}, {"12", "0"}, {"13", "2"}}},
    };
    // Greys of camera A at 5%, 18% and 60% linear.
    const float linear[] = {0.05f, 0.18f, 0.6f};
    std::vector<float> in(4 * std::size(linear), 1.0f);
    for (std::size_t i = 0; i < std::size(linear); ++i) {
        const float cv = Encode(kCameraA.transfer, Grey(linear[i])).x;
        in[4 * i] = in[4 * i + 1] = in[4 * i + 2] = cv;
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FxHost host(HuevistaFactory());
        auto instance = InstanceWith(host, c.settings);
        const Rendered rendered = RenderRecorded(*instance, in, 3, 1);
        ASSERT_EQ(rendered.rgba.size(), in.size());
        for (int i : {0, 2}) {
            const float shown = Encode(17, Grey(linear[i])).x;  // Y of a grey is its linear value
            EXPECT_NEAR(rendered.rgba[4 * i], shown, 3e-3f) << "grey " << linear[i];
            EXPECT_NEAR(rendered.rgba[4 * i + 1], shown, 3e-3f) << "grey " << linear[i];
            EXPECT_NEAR(rendered.rgba[4 * i + 2], shown, 3e-3f) << "grey " << linear[i];
        }
        // 18% grey is marked in colour, not shown as grey.
        EXPECT_GT(rendered.rgba[5] - rendered.rgba[4], 0.2f);
        EXPECT_GT(rendered.rgba[5] - rendered.rgba[6], 0.2f);
    }
}

// The view LUT of the camera whose code values the image holds: the target's with a target.
TEST(RenderChainPictures, OutputTransformUsesTheViewLutOfTheLastCamera) {
    const struct {
        const char* name;
        Settings settings;
        const float (&colour)[3];
    } cases[] = {
        {"source only", {{"3", "2"}, {"11", "1"}, {"41", "0"}}, kViewLutColourA},
        {"with a target", {{"3", "2"}, {"5", "3"}, {"11", "1"}, {"41", "0"}}, kViewLutColourB},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FxHost host(HuevistaFactory());
        auto instance = InstanceWith(host, c.settings);
        const std::vector<float> in = CodeValues(kWidth, kHeight);
        const Rendered rendered = RenderRecorded(*instance, in, kWidth, kHeight);
        ASSERT_EQ(rendered.rgba.size(), in.size());
        for (std::size_t i = 0; i < in.size(); i += 4) {
            ASSERT_NEAR(rendered.rgba[i], c.colour[0], 1e-6f);
            ASSERT_NEAR(rendered.rgba[i + 1], c.colour[1], 1e-6f);
            ASSERT_NEAR(rendered.rgba[i + 2], c.colour[2], 1e-6f);
        }
    }
}

// ---- Legal-range packs -----------------------------------------------------------------------

// A legal-range camera (camera B over legal-range code values) as source and as target, with
// footage and output declared full or legal: a range conversion runs exactly where the declared
// range and the pack's differ, in the direction that leaves the picture in the declared range.
// The colour-space conversion has no cube, so its pictures are held to the sampled curves'
// precision; the match goes through two 64-point cubes, which bend S-Log3 to LogC more than the
// other way (the full-range camera B to A is off by up to 0.007 too).
TEST(RenderChainLegalRange, ConvertsBetweenTheDeclaredRangeAndThePacks) {
    const auto identity = [](float v) { return v; };
    const auto legal = [](float v) { return ToLegal(v); };
    const std::string kToXyzB = "Apply4x4Matrix rgb_to_xyz(15)";
    const std::string kDecodeL = "ApplyTransferFunction L.cv_to_lin", kEncodeL = "ApplyTransferFunction L.lin_to_cv";
    const struct {
        const char* name;
        Settings settings;
        std::vector<std::string> steps;
        const TestCamera& from;  // the full-range cameras of the colour science
        const TestCamera& to;
        std::function<float(float)> footage;  // full-range code values as the footage holds them
        std::function<float(float)> output;   // full-range code values as the output holds them
        float tolerance;
    } cases[] = {
        {"legal source, full footage",
         {{"3", "5"}, {"5", "2"}, {"10", "1"}},
         {kCopy, "FullToLimitedConversion", kDecodeL, kToXyzB, "Apply4x4Matrix xyz_to_rgb(12)", kEncodeA, kHistogram,
          kCopy},
         kCameraB,
         kCameraA,
         identity,
         identity,
         2e-4f},
        {"legal source, legal footage",
         {{"3", "5"}, {"5", "2"}, {"10", "1"}, {"4", "0"}},
         {kCopy, kDecodeL, kToXyzB, "Apply4x4Matrix xyz_to_rgb(12)", kEncodeA, kHistogram, kCopy},
         kCameraB,
         kCameraA,
         legal,
         identity,
         2e-4f},
        {"legal target, full output",
         {{"3", "2"}, {"5", "5"}, {"10", "1"}},
         {kCopy, kDecodeA, kToXyzA, "Apply4x4Matrix xyz_to_rgb(15)", kEncodeL, "LimitedToFullConversion", kHistogram,
          kCopy},
         kCameraA,
         kCameraB,
         identity,
         identity,
         2e-4f},
        {"legal target, legal output",
         {{"3", "2"}, {"5", "5"}, {"10", "1"}, {"6", "0"}},
         {kCopy, kDecodeA, kToXyzA, "Apply4x4Matrix xyz_to_rgb(15)", kEncodeL, kHistogram, kCopy},
         kCameraA,
         kCameraB,
         identity,
         legal,
         2e-4f},
        {"legal source, full footage, matched",
         {{"3", "5"}, {"5", "2"}},
         {kCopy, "FullToLimitedConversion", kDecodeL, kToXyzB, "Apply4x4Matrix xyz_to_rgb(15)", kEncodeL, kMatch,
          kHistogram, kCopy},
         kCameraB,
         kCameraA,
         identity,
         identity,
         1e-2f},
        {"legal target, full output, matched",
         {{"3", "2"}, {"5", "5"}},
         {kCopy, kDecodeA, kToXyzA, kFromXyzA, kEncodeA, kMatch, "LimitedToFullConversion", kHistogram, kCopy},
         kCameraA,
         kCameraB,
         identity,
         identity,
         2e-3f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FxHost host(HuevistaFactory());
        auto instance = InstanceWith(host, c.settings);
        const std::vector<float> full = CodeValues(16, 8);
        std::vector<float> in = full;
        for (std::size_t i = 0; i < in.size(); ++i)
            if (i % 4 != 3) in[i] = c.footage(full[i]);
        const Rendered rendered = RenderRecorded(*instance, in, 16, 8);
        EXPECT_EQ(rendered.steps, c.steps);
        ASSERT_EQ(rendered.rgba.size(), in.size());
        float worst = 0.0f;
        for (std::size_t i = 0; i < in.size(); i += 4) {
            const vector3<float> e = MatchOnCPU(c.from, c.to, {full[i], full[i + 1], full[i + 2]});
            worst = std::max({worst, std::fabs(rendered.rgba[i] - c.output(e.x)),
                              std::fabs(rendered.rgba[i + 1] - c.output(e.y)),
                              std::fabs(rendered.rgba[i + 2] - c.output(e.z))});
        }
        EXPECT_LE(worst, c.tolerance);
    }
}

// ---- A pack that stopped loading -----------------------------------------------------------

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A state naming a camera whose pack does not load (here: one not in the camera list) renders as
// without that camera, after logging why.
TEST(RenderChainPackFailure, IsLoggedAndTheFrameRendersWithoutTheCamera) {
    FxHost host(HuevistaFactory());
    auto instance = InstanceWith(host, {{"3", "2"}, {"7", "1"}, {"11", "1"}, {"41", "2"}});
    std::vector<std::uint8_t> state;
    FxError error;
    ASSERT_TRUE(PlugInOf(*instance)->pluginStateAtTimeQuality(&state, host.currentTime(), 0, &error));
    HuevistaData data;
    std::memcpy(&data, state.data(), sizeof data);
    ASSERT_EQ(data.sourcePackLoaded, 1);
    data.sourceCameraID = 77;
    std::memcpy(state.data(), &data, sizeof data);

    const std::filesystem::path log =
        std::filesystem::temp_directory_path() / ("huevista-chain-log-" + std::to_string(::getpid()) + ".txt");
    shrResetLogForTesting();
    shrSetLogFileName(log.c_str());
    const std::shared_ptr<MTLDevice> device = MTLCreateSystemDefaultDevice();
    const std::vector<float> in = CodeValues(kWidth, kHeight);
    const HostFrame frame = FrameOf(kWidth, kHeight, HostPixelFormat::RGBA32F, in);
    const FxRect bounds{0, 0, kWidth, kHeight};
    const auto source = MakeSourceTile(device, frame, bounds);
    const auto destination = MakeDestinationTile(device, frame.format(), bounds, bounds);
    bool rendered = false;
    std::vector<std::string> steps;
    {
        ChainRecorder recorder;
        rendered = PlugInOf(*instance)->renderDestinationImage(*destination, {source.get()}, state, host.currentTime(),
                                                               &error);
        for (const auto& frameDispatches : recorder.frames())
            for (const RecordedDispatch& d : frameDispatches) steps.push_back(Describe(d));
    }
    shrResetLogForTesting();
    const std::string text = ReadFile(log);
    std::filesystem::remove(log);

    ASSERT_TRUE(rendered) << error.text();
    EXPECT_NE(text.find("Could not load camera profile: "), std::string::npos) << text;
    EXPECT_EQ(steps, (std::vector<std::string>{kCopy, kHistogram, kCopy}));
    HostFrame out(kWidth, kHeight, frame.format());
    CopyTileToFrame(device, *destination, &out);
    EXPECT_EQ(out.toRGBAFloat(), in);
}

}  // namespace
