#pragma once
// The end-to-end render tests' world: a process whose global record has a data folder with small
// camera packs made from the system's own colour science, both caches and a controller that keeps
// the last histogram; a host making Huevista instances; and the CPU colour science of the packs'
// cameras for reference.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "global_record/global_data.h"
#include "maths/matrix4.h"
#include "maths/vector3.h"
#include "platform/host/fx_host.h"
#include "platform/host/host_frame.h"
#include "plugin/fx_huevista_plugin.h"
#include "tests/support/null_popup_controller.h"

namespace rendertest {

// A camera of the test data folder: profile id, log curve and colour space keys, and the range of
// its code values.
struct TestCamera {
    std::uint32_t id;
    const char* pack;
    int transfer;       // colorscience::gamma key of its log curve
    int gamut;          // colorscience::gamut key of its colour space
    int dataRange = 0;  // colorscience::data_range key: 0 full, 1 legal
};

// Profile 2: LogC in Rec.709 primaries; 3: S-Log3 in Rec.2020 primaries; 4: Cineon in Rec.2020
// primaries (its encoder has no value below its floor). All full range, tagged Rec.709 by the
// codec, with a forward and a reverse LUT through an ACEScct / AP0 interchange.
inline constexpr TestCamera kCameraA{2, "TestCamA", 4, 12};
inline constexpr TestCamera kCameraB{3, "TestCamB", 2, 15};
inline constexpr TestCamera kCineon{4, "TestCineon", 20, 15};
// Profile 5: camera B's curve and colour space over legal-range code values: its curves and
// cubes read and write code value c * 876/1023 + 64/1023 where camera B has c.
inline constexpr TestCamera kLegalB{5, "TestLegalB", 2, 15, 1};

// Cameras A and B have view LUTs; each maps every code value to one colour of its own, so a
// picture shows whose LUT was applied.
inline constexpr float kViewLutColourA[3] = {0.2f, 0.4f, 0.6f};
inline constexpr float kViewLutColourB[3] = {0.7f, 0.5f, 0.3f};

// Full-range code values to legal range and back, as the range kernels compute them.
float ToLegal(float fullRange);

// Keeps the counts of the last histogram it was given.
class HistogramController : public hvtest::NullPopupController {
public:
    void setHistogramData(HistogramBuckets buckets) override;
    int handOvers() const;
    std::array<std::uint32_t, 256> red() const;
    void reset();

private:
    mutable std::mutex lock_;
    int handOvers_ = 0;
    std::array<std::uint32_t, 256> red_{};
};

// The process's global record (made on first use) and its controller.
GlobalData* TestGlobalRecord();
HistogramController& Controller();

FxHost::PlugInFactory HuevistaFactory();
std::shared_ptr<FxHuevistaPlugIn> PlugInOf(const FxHostInstance& instance);

// A new instance with its parameters at their defaults: both range switches on, so footage and
// output are full range, as the test packs are.
std::shared_ptr<FxHostInstance> NewInstance(FxHost& host);
// Writes a parameter as the inspector would (by name or id) and waits for the change to arrive.
void Set(FxHost& host, FxHostInstance& instance, const std::string& nameOrID, const std::string& value);

// A chart of camera code values: a grey ramp from 0.1 to 0.85, then colours of every hue around
// such greys, up to about a stop from grey.
std::vector<float> Chart(int width, int height);
// Interleaved RGBA floats of a frame.
HostFrame FrameOf(int width, int height, HostPixelFormat format, const std::vector<float>& rgba);

// The colour science of the cameras on the CPU: code values of camera `from` to code values of
// camera `to` (decode, RGB to XYZ, XYZ to RGB, encode), with the published curves; colours below
// the target curve's black encode to code value 0, the lowest its curve holds.
math::vector3<float> MatchOnCPU(const TestCamera& from, const TestCamera& to, math::vector3<float> codeValues);

}  // namespace rendertest
