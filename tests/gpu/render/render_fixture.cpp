/*
 * Builds a small world of synthetic cameras on disk and runs the plug-in against it, so that tests
 * can compare renders with values computed on the CPU. The camera packs are sampled from the
 * colour library's curves and matrices, the same ones the CPU reference uses. A single World holds
 * the folder, the camera map and the histogram controller; the global record's creation callback
 * points the record at them. TestGlobalRecord() has to run before a plug-in needs the record,
 * which is why the factory and Controller() both call it first. The remaining helpers set
 * parameters, make the test chart and wrap float pixels as host frames.
 */
#include "tests/gpu/render/render_fixture.h"

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "colour_science/colour_tables.h"
#include "colour_science/transfer_curves.h"
#include "global_record/camera_records.h"
#include "global_record/gd_huevista.h"
#include "gpu/data_manager.h"
#include "gpu/data_manager_metal.h"
#include "platform/host/fx_parameter_apis.h"
#include "platform/host/host_command_line.h"
#include "plugin/custom_value_text.h"
#include "resources/lut_files.h"
#include "resources/scrambled_container.h"
#include "tests/support/pack_builders.h"
#include "tools/sample_data/pack_writer.h"

namespace rendertest {

namespace {

using math::vector3;
namespace gamma = colorscience::gamma;

constexpr int kAcesCct = 18;
constexpr int kAP0 = 13;
constexpr colorscience::data_range::type kFull = colorscience::data_range::full;
constexpr float kLegalScale = static_cast<float>(gamma::legal_scale);
constexpr float kLegalOffset = static_cast<float>(gamma::legal_offset);

// The gamut has to be in the library's tables, since the pointer that find returns is dereferenced
// directly.
const math::matrix4<float>& RgbToXyz(int gamut) { return *colorscience::rgb_to_xyz_matrices().find(gamut); }
const math::matrix4<float>& XyzToRgb(int gamut) { return *colorscience::xyz_to_rgb_matrices().find(gamut); }
// Curves are evaluated in full range here, whatever the camera; PackOf applies a legal-range
// camera's scaling around these calls.
vector3<float> Decode(int transfer, vector3<float> v) { return gamma::to_linear.find(transfer)(v, kFull); }
vector3<float> Encode(int transfer, vector3<float> v) { return gamma::from_linear.find(transfer)(v, kFull); }

// A camera's encoding over the code values its curve covers, 0 to 1: linear values below the
// curve's black encode to 0, as the camera's sampled curve (and its cubes) hold them.
vector3<float> EncodeInRange(int transfer, vector3<float> v) {
    // Code value 0 decoded is the curve's black. One channel is enough to find it, and each
    // channel is then raised to it before encoding.
    const float black = Decode(transfer, {0.0f, 0.0f, 0.0f}).x;
    return Encode(transfer, {std::max(v.x, black), std::max(v.y, black), std::max(v.z, black)});
}

// Derives everything in the pack from the camera's transfer, gamut and range, so its curves,
// matrices and cubes agree with one another and with MatchOnCPU.
camerapack::pack PackOf(const TestCamera& camera) {
    // A legal-range camera's code value c_L is the full-range camera's (c_L - 64/1023) * 1023/876.
    const bool legal = camera.dataRange == colorscience::data_range::legal;
    const auto toFull = [&](float cv) { return legal ? (cv - kLegalOffset) / kLegalScale : cv; };
    const auto fromFull = [&](float cv) { return legal ? cv * kLegalScale + kLegalOffset : cv; };
    const auto fromFull3 = [&](vector3<float> v) {
        return vector3<float>{fromFull(v.x), fromFull(v.y), fromFull(v.z)};
    };
    camerapack::pack pack(0x88001);
    pack.set_gamma(camera.transfer);
    pack.set_gamut(camera.gamut);
    pack.set_data_range(legal ? colorscience::data_range::legal : kFull);
    pack.set_codec_colorspace(12);
    // The Cineon camera's footage is tagged with its own curve, so frames are converted into it
    // from the host's space (through an encoder with no value below its floor).
    pack.set_codec_transfer_function(camera.transfer == 20 ? 20 : 17);
    pack.set_rgb_to_xyz_matrix(RgbToXyz(camera.gamut));
    pack.set_xyz_to_rgb_matrix(XyzToRgb(camera.gamut));
    // The curves sampled at 4096 code values over the camera's range: code value to linear, and
    // its inverse.
    std::vector<math::vector2<float>> toLinear, toCode;
    // The last step gives exactly 1.0, so both ends of the range are sampled. For a legal-range
    // camera the code values run from 64/1023 (about 0.0626) to 940/1023 (about 0.9189).
    for (int i = 0; i < 4096; ++i) {
        const float full = i / 4095.0f, cv = fromFull(full);
        const float lin = Decode(camera.transfer, {full, full, full}).x;
        toLinear.push_back({cv, lin});
        // The inverse curve needs rising linear values: a sample that does not exceed the last one
        // kept is dropped, so a flat stretch keeps its first code value.
        if (toCode.empty() || lin > toCode.back().x) toCode.push_back({lin, cv});
    }
    pack.set_cv_to_lin(hvtest::CurveOf(toLinear));
    pack.set_lin_to_cv(hvtest::CurveOf(toCode));
    // The clipping points are the ends of the sampled range, in the camera's own code values: 0
    // and 1 for full range, 64/1023 and 940/1023 for legal.
    pack.set_clipping({fromFull(0.0f), fromFull(1.0f)});
    // Camera code values to the ACEScct / AP0 interchange, and back.
    pack.set_forward_lut(hvtest::CubeOf([&](vector3<float> cv) {
        const vector3<float> full{toFull(cv.x), toFull(cv.y), toFull(cv.z)};
        return Encode(kAcesCct, XyzToRgb(kAP0) * (RgbToXyz(camera.gamut) * Decode(camera.transfer, full)));
    }));
    // The interchange can hold colours outside the camera's gamut or below its black, hence
    // EncodeInRange; the legal scaling comes last because the curve works in full range.
    pack.set_reverse_lut(hvtest::CubeOf([&](vector3<float> cct) {
        return fromFull3(
            EncodeInRange(camera.transfer, XyzToRgb(camera.gamut) * (RgbToXyz(kAP0) * Decode(kAcesCct, cct))));
    }));
    return pack;
}

// A view LUT file that maps every code value to `colour`.
void WriteViewLut(const std::filesystem::path& path, const float (&colour)[3]) {
    std::vector<float> payload(3u * kViewLutEntries);
    // Each step of three floats writes one entry's red, green and blue, so the result does not
    // depend on the input and shows which camera's LUT was applied.
    for (std::size_t i = 0; i < payload.size(); i += 3) std::copy(colour, colour + 3, payload.begin() + i);
    std::filesystem::create_directories(path.parent_path());
    char err[1024] = {};
    if (ScrambleDataToFile(path.c_str(), reinterpret_cast<const unsigned char*>(payload.data()),
                           payload.size() * sizeof(float), err) != 0) {
        throw std::runtime_error(err);
    }
}

// Owns what the global record borrows. The map holds plain pointers to the profiles, so a profile
// has to stay in the vector as long as its map entry is in use.
struct World {
    std::filesystem::path folder;
    CameraIDMap map;
    std::vector<std::unique_ptr<CameraProfileInfo>> profiles;
    std::shared_ptr<HistogramController> controller = std::make_shared<HistogramController>();

    World() {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array.
        char pattern[] = "/tmp/huevista-render-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
        folder = pattern;
        for (const TestCamera& camera : {kCameraA, kCameraB, kCineon, kLegalB}) addCamera(camera);
        // Cameras A and B get a view LUT each, with different colours; the Cineon and legal-range
        // cameras get none.
        WriteViewLut(folder / "ViewLUTs" / (std::string(kCameraA.pack) + ".tin"), kViewLutColourA);
        WriteViewLut(folder / "ViewLUTs" / (std::string(kCameraB.pack) + ".tin"), kViewLutColourB);
    }
    ~World() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    void addCamera(const TestCamera& camera) {
        const std::filesystem::path dir = folder / "HVProfiles" / camera.pack;
        std::filesystem::create_directories(dir);
        char err[1024] = {};
        if (camerapack::write_pack_file((dir / (std::string(camera.pack) + ".pack")).string(), PackOf(camera), "Test",
                                        camera.pack, err) != 0) {
            throw std::runtime_error(err);
        }
        auto profile = std::make_unique<CameraProfileInfo>();
        std::snprintf(profile->pack, sizeof profile->pack, "%s", camera.pack);
        profile->id = static_cast<std::int32_t>(camera.id);
        profile->in_filesystem = 1;
        std::snprintf(profile->delog, sizeof profile->delog, "%s", camera.pack);
        // Taken before the move below, which hands over ownership but leaves the profile at the
        // same address, so the pointer stays good as the vector grows.
        map[camera.id] = profile.get();
        profiles.push_back(std::move(profile));
    }
};

World& TheWorld() {
    static World world;
    return world;
}

}  // namespace

// Counts each hand-over and keeps the first channel's 256 buckets, replacing the previous ones.
// The lock keeps count and buckets in step for readers on other threads.
void HistogramController::setHistogramData(HistogramBuckets buckets) {
    std::lock_guard<std::mutex> guard(lock_);
    ++handOvers_;
    for (int i = 0; i < 256; ++i) red_[i] = buckets[0][i];
}
int HistogramController::handOvers() const {
    std::lock_guard<std::mutex> guard(lock_);
    return handOvers_;
}
std::array<std::uint32_t, 256> HistogramController::red() const {
    std::lock_guard<std::mutex> guard(lock_);
    return red_;
}
void HistogramController::reset() {
    std::lock_guard<std::mutex> guard(lock_);
    handOvers_ = 0;
    red_ = {};
}

GlobalData* TestGlobalRecord() {
    // The static's initialiser runs once, even with several threads calling, and registers the
    // callbacks before it asks for the shared instance.
    static GlobalData* record = [] {
        GDHuevista::setLifecycle(
            [](GDHuevista& self) {
                World& world = TheWorld();
                auto* data = new GlobalData();
                pthread_mutex_init(&data->renderLock, nullptr);
                pthread_mutex_init(&data->histogramLock, nullptr);
                pthread_mutex_init(&data->guiLock, nullptr);
                // These two folders must match the ones World writes its packs and view LUTs to.
                std::snprintf(data->profilesDir, sizeof data->profilesDir, "%s/HVProfiles", world.folder.c_str());
                std::snprintf(data->viewLutDir, sizeof data->viewLutDir, "%s/ViewLUTs", world.folder.c_str());
                data->cameraMap = &world.map;
                data->dataManager = new DataManager::DataManager(data);
                data->gpuCache = new DataManager::DataManagerMetal(data);
                // The same object Controller() returns, so tests see what renders hand over.
                data->controller.store(world.controller);
                self._data = data;
                return true;
            },
            [](GDHuevista& self) {
                // Torn down in the reverse order of creation. The camera map belongs to World, so
                // it is detached rather than deleted.
                delete self._data->gpuCache;
                delete self._data->dataManager;
                self._data->cameraMap = nullptr;
                delete self._data;
                self._data = nullptr;
            });
        return GDHuevista::sharedInstance();
    }();
    return record;
}

HistogramController& Controller() {
    TestGlobalRecord();
    return *TheWorld().controller;
}

FxHost::PlugInFactory HuevistaFactory() {
    TestGlobalRecord();
    return [](std::shared_ptr<PROAPIAccessing> api) { return FxHuevistaPlugIn::initWithAPIManager(api); };
}

// Gives null if the instance's plug-in is of another type.
std::shared_ptr<FxHuevistaPlugIn> PlugInOf(const FxHostInstance& instance) {
    return std::dynamic_pointer_cast<FxHuevistaPlugIn>(instance.plugIn());
}

std::shared_ptr<FxHostInstance> NewInstance(FxHost& host) {
    FxError error;
    std::shared_ptr<FxHostInstance> instance = host.createInstance(&error);
    if (!instance) throw std::runtime_error("no instance: " + error.text());
    return instance;
}

// Assigns one parameter from text, found by name or ID, and throws with the assignment and the
// reason if it is refused. The host is drained before returning, so a render that follows comes
// after that.
void Set(FxHost& host, FxHostInstance& instance, const std::string& nameOrID, const std::string& value) {
    std::string message;
    const CustomValueParser curves = [](const HostParameterInfo& parameter, std::string_view text,
                                        std::string* problem) {
        return ParseCustomValueText(parameter.parameterID, text, problem);
    };
    if (!ApplyParameterAssignment(instance, {nameOrID, value}, host.currentTime(), curves, &message)) {
        throw std::runtime_error(nameOrID + "=" + value + ": " + message);
    }
    host.drain();
}

std::vector<float> Chart(int width, int height) {
    std::vector<float> rgba(4 * static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float* p = &rgba[4 * (static_cast<std::size_t>(y) * width + x)];
            // Sampled at pixel centres: at width 16 the first column has u = 0.03125 and grey =
            // 0.1234.
            const float u = (x + 0.5f) / width, v = (y + 0.5f) / height;
            const float grey = 0.1f + 0.75f * u;
            // The top quarter of the rows, rounded up: rows 0 to 2 at height 9.
            if (y * 4 < height) {
                p[0] = p[1] = p[2] = grey;  // a grey ramp
            } else {
                // Colours around the grey: hue along the rows, saturation up to about a stop.
                const float hue = 6.2831853f * v * 3.0f, amount = 0.08f * (0.5f + 0.5f * std::sin(37.0f * u));
                // The three cosines lie a third of a turn apart and sum to zero, so the channels'
                // mean stays at the grey. With grey within 0.1 to 0.85 and amount at most 0.08,
                // values stay inside 0 to 1.
                p[0] = grey + amount * std::cos(hue);
                p[1] = grey + amount * std::cos(hue - 2.0943951f);
                p[2] = grey + amount * std::cos(hue + 2.0943951f);
            }
            p[3] = 1.0f;
        }
    }
    return rgba;
}

// The pixels are passed without a length, so rgba must hold 4 * width * height floats.
HostFrame FrameOf(int width, int height, HostPixelFormat format, const std::vector<float>& rgba) {
    return HostFrame::fromRGBAFloat(width, height, format, rgba.data());
}

// For example, 0.5 becomes (438 + 64) / 1023, about 0.4907.
float ToLegal(float fullRange) { return fullRange * kLegalScale + kLegalOffset; }

// The reference for a camera match, computed directly through XYZ without the packs' cubes. Input
// and result are full-range code values and dataRange is not consulted, so values for a
// legal-range camera need ToLegal.
math::vector3<float> MatchOnCPU(const TestCamera& from, const TestCamera& to, math::vector3<float> codeValues) {
    return EncodeInRange(to.transfer, XyzToRgb(to.gamut) * (RgbToXyz(from.gamut) * Decode(from.transfer, codeValues)));
}

}  // namespace rendertest
