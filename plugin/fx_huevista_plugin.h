#pragma once
// The effect as the host sees it: one object per effect instance, made by the host with the
// instance's API manager. It tells the host its properties and parameters, and answers each
// parameter change by pushing the new value to the control window and asking the next render
// for a histogram.

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/host/fx_plugin.h"
#include "platform/host/pro_api_accessing.h"

class FxHuevistaPlugIn : public FxEffect {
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

    // Whether the next render is to compute a histogram for the window. Set at creation and by
    // every parameter change except "Export LUT"; the render takes it with takeHistogramRequest.
    bool histogramDataDirty() const { return _histogramDataDirty.load(); }
    // Reads and clears the histogram request in one step.
    bool takeHistogramRequest() { return _histogramDataDirty.exchange(false); }

private:
    std::weak_ptr<PROAPIAccessing> _apiManager;
    std::atomic<bool> _histogramDataDirty{true};
};
