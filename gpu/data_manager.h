#pragma once
// The process-wide camera pack cache, and the render's curve builders and view LUT reader.
// Every member runs under the global record's render lock; the cache has no lock of its own.

#include <cstddef>
#include <map>
#include <memory>
#include <string>

#include "camera_profiles/camera_pack.h"
#include "global_record/global_data.h"
#include "maths/constrained_cubic_spline.h"
#include "state_record/grading_values.h"

class CameraPackCacheObj;

namespace DataManager {

class DataManager {
public:
    // `record` supplies the profiles folder and the camera list (profile id to record).
    explicit DataManager(const GlobalData* record);
    ~DataManager();
    DataManager(const DataManager&) = delete;
    DataManager& operator=(const DataManager&) = delete;

    // The pack of profile `id`, read from its file on a miss. Throws
    // RS::Exception::INVALID_DATAexception ("Camera pack metadata was not found!",
    // "Camera pack was not found: <path>", "Camera pack did not load: <message>"); nothing is
    // cached then, so the next check-out tries the file again. Pair with one CameraPackCI(id).
    std::shared_ptr<camerapack::pack> CameraPackCO(unsigned id);
    // Check-in; an id not cached is ignored.
    void CameraPackCI(unsigned id);
    // Drops every pack checked in more than 2000 ms ago (called from the GPU cache's gated pass).
    void Expire();
    // Drops every pack, in use or not.
    void Cleanup();

    // Control points of a master, red, green or blue curve for the curve kernels.
    static void GetRGBSplineFromSplineCurveInfo(const SplineCurveInfo* curve,
                                                math::constrained_cubic_spline<double>* spline);
    // Control points of a hue, saturation or lightness curve over hue (period 1 in x).
    static void GetHSLSplineFromSplineCurveInfo(const SplineCurveInfo* curve,
                                                math::constrained_cubic_spline<double>* spline);

    // Reads the view LUT file at `path` into `out` (64^3 RGBA floats), no more of it than the table
    // needs. 0, or the failing step's code with its message in `err` (at least 1024 bytes): -3, -1
    // from the container reader, 2 "Lut is truncated!", 7 a damaged substitution table, 8 values
    // that are not finite numbers (see ReadViewLutFile).
    static int ReadTexture(const std::string& path, float* out, char* err);

    // The 64^3 RGBA float buffer that ReadTexture fills for the GPU cache's upload (render lock held).
    float* scratchBuffer() { return scratch; }
    static constexpr std::size_t kScratchFloats = 64 * 64 * 64 * 4;

    // Packs now cached (for tests and diagnostics).
    std::size_t cachedPackCount() const { return packs.size(); }

private:
    const GlobalData* record_;
    std::map<std::string, CameraPackCacheObj*> packs;
    float scratch[kScratchFloats];
};

}  // namespace DataManager
