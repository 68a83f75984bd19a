#pragma once
// The effect as the host sees it: one object per effect instance, made by the host with the
// instance's API manager. It tells the host its properties and parameters, answers each
// parameter change by pushing the new value to the control window and asking the next render
// for a histogram, hands the host its state for a frame, renders the frame's tiles through the
// kernel chain, and exports the grade as a ".cube" file when a size is chosen in "Export LUT".
// It also meets the process's one control window: its "ShowWindow" button opens the window or
// attaches it to this instance, and the inspector view of parameter 1 attaches it a moment later.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/host/fx_plugin.h"
#include "platform/host/pro_api_accessing.h"
#include "state_record/huevista_data.h"

class FxParameterRetrievalAPI_v6;
class FxParameterSettingAPI_v5;
class MTLTexture;
class QTimer;

class FxHuevistaPlugIn : public FxTileableEffect,
                         public FxCustomParameterViewHost_v2,
                         public std::enable_shared_from_this<FxHuevistaPlugIn> {
public:
    // initWithAPIManager: the plug-in of a new instance, or nullptr when the process has no
    // global record (start-up failed), so that no instance can be made.
    static std::shared_ptr<FxHuevistaPlugIn> initWithAPIManager(std::shared_ptr<PROAPIAccessing> apiManager);
    explicit FxHuevistaPlugIn(std::weak_ptr<PROAPIAccessing> apiManager);

    // The host's API manager of this instance, kept without owning it.
    std::weak_ptr<PROAPIAccessing> apiManager() const { return _apiManager; }

    // The seven properties: processing colour info 2, pixel transform support 1, the rest off.
    bool properties(FxProperties* properties, FxError* error) override;
    // Creates every parameter in its fixed order; stops at the first creation that fails.
    bool addParametersWithError(FxError* error) override;
    // FxCurve for the curve parameters 28 to 34, FxVersionNumber for 1 and 35 to 38.
    const FxCustomParameterClass* classForCustomParameterID(std::uint32_t parameterID) override;
    // Pushes the parameter's new value to the control window and asks for a histogram.
    bool parameterChanged(std::uint32_t parameterID, CMTime time, FxError* error) override;

    // ---- the control window ----
    // The remote window's size and the inspector view's frame, in points.
    static constexpr double kRemoteWindowWidth = 450;
    static constexpr double kRemoteWindowHeight = 800;
    static constexpr int kInspectorViewWidth = 380;
    static constexpr int kInspectorViewHeight = 85;
    // The delay from the inspector view's creation to the attachment, in milliseconds.
    static constexpr int kPopupUpdateDelay = 250;

    // The action of "ShowWindow" (any thread; returns at once). When the window is visible it is
    // attached to this instance; otherwise the host is asked for a remote window, in which the
    // window's view is installed before the window is attached to this instance. The decision and
    // the view work run on the GUI thread, the only one that may touch widgets.
    void showWindow();
    // The inspector view of parameter 1 (main thread): the logo with the version label; its
    // creation attaches the window to this instance kPopupUpdateDelay ms later. nullptr for other
    // ids and when the process has no global record.
    QWidget* createViewForParameterID(std::uint32_t parameterID) override;
    // The timer's action: cancels the pending attachment timer and attaches the window to this
    // instance (main thread).
    void updatePopupGUI(QTimer* timer);

    // ---- plug-in state ----
    // The defaults of a record: no cameras, every tool off and neutral, no tile.
    static void initHuevistaData(HuevistaData* data);
    // Reads every parameter at time into the record and derives the chain's decisions. Checks the
    // chosen packs out of the camera pack cache (and in again) under the render lock to learn
    // their ranges; a pack that does not load is logged and its side has no camera, unless chosen
    // cameras are required (then code 5, with the camera and why). false on a parameter read that
    // fails (no error), a missing retrieval interface (code 14) or a missing global record (code
    // 101001).
    bool getParameters(HuevistaData* data, CMTime time, FxError* error);
    // Whether a chosen camera whose pack does not load fails the state request, and so the frame's
    // render and a LUT export, instead of leaving its side without a camera as the window does.
    // Off by default; a command that was given its cameras turns it on.
    void setChosenCamerasRequired(bool required) { _chosenCamerasRequired.store(required); }
    // The state of the frame at time: exactly the bytes of one record. Code 5 for a null pointer.
    bool pluginState(std::vector<std::uint8_t>* pluginState, CMTime time, FxError* error);
    // What the host calls; the quality is ignored.
    bool pluginStateAtTimeQuality(std::vector<std::uint8_t>* pluginState, CMTime time, std::uint32_t quality,
                                  FxError* error) override;

    // ---- tiles ----
    // The output covers exactly source image 0's pixels.
    bool destinationImageRect(FxRect* destinationImageRect, const std::vector<const FxImageTile*>& sourceImages,
                              const FxImageTile& destinationImage, const std::vector<std::uint8_t>& pluginState,
                              CMTime time, FxError* error) override;
    // Each output tile needs the same rectangle of the input.
    bool sourceTileRect(FxRect* sourceTileRect, std::uint32_t sourceImageIndex,
                        const std::vector<const FxImageTile*>& sourceImages, FxRect destinationTileRect,
                        const FxImageTile& destinationImage, const std::vector<std::uint8_t>& pluginState, CMTime time,
                        FxError* error) override;
    // Renders one tile (any thread, several at once); see gpu/frame_render.h for the errors.
    bool renderDestinationImage(const FxImageTile& destinationImage,
                                const std::vector<const FxImageTile*>& sourceImages,
                                const std::vector<std::uint8_t>& pluginState, CMTime time, FxError* error) override;
    // The kernel chain over textures on the GPU `registryID`: a frame's tile, or an exported cube
    // graded in place (data->lutRender); see gpu/kernel_chain.h.
    bool renderDestinationImage(const std::shared_ptr<MTLTexture>& destination,
                                const std::shared_ptr<MTLTexture>& source, std::uint64_t registryID, HuevistaData* data,
                                FxError* error);

    // ---- LUT export ----
    // The cube size of an "Export LUT" popup value: 1 "16 cubed" 16, 2 17, 3 32, 4 33, 5 "64 cubed"
    // 64, 6 "65 cubed" 65, 7 (no entry) 65; any other value 0.
    static int GetExportLutSize(int exportLutSize);
    // The export of parameter 40: resets the popup to "Select Size", renders an identity cube of
    // the chosen size through the instance's grade at time on the system's default GPU and writes
    // it as "Huevista-LUT-<dd-MM-yyyy HH-mm-ss>.cube" on the Desktop (with " (2)", " (3)", ... added
    // when that name is taken). Every failure is logged; nothing is written from a failed render.
    void exportLUT(FxParameterRetrievalAPI_v6& retrieval, FxParameterSettingAPI_v5& setting, CMTime time);
    // The path of the file this instance's latest export wrote; empty when that export wrote
    // none, or before the first. Lets whoever chose the size report the file it asked for.
    std::string lastExportedLUTPath() const;
    // Grades `cube` (size^3 RGBA floats, red fastest, as GetIdentity_3DLUT_RGBA lays it out) in
    // place with the parameters at time. false (with the error when given) when the render or
    // its read-back fails; the cube is then left as it was.
    bool renderLUT(float* cube, int size, CMTime time, FxError* error);

    // Whether the next render is to compute a histogram for the window. Set at creation and by
    // every parameter change except "Export LUT"; the render takes it with takeHistogramRequest.
    bool histogramDataDirty() const { return _histogramDataDirty.load(); }
    // Reads and clears the histogram request in one step.
    bool takeHistogramRequest() { return _histogramDataDirty.exchange(false); }

private:
    std::weak_ptr<PROAPIAccessing> _apiManager;
    std::atomic<bool> _histogramDataDirty{true};
    std::atomic<bool> _chosenCamerasRequired{false};
    mutable std::mutex _exportMutex;
    std::string _lastExportedLUTPath;  // guarded by _exportMutex
    // The pending one-shot timer of createViewForParameterID; only touched on the main thread.
    QTimer* _popupUpdateTimer = nullptr;
};
