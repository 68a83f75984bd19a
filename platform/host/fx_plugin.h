#pragma once
// What the host asks of an effect. FxEffect is the part every effect answers (its properties,
// its parameters and their changes); FxTileableEffect adds the plug-in state and the tile render;
// FxCustomParameterViewHost_v2 the views of parameters with a custom view.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/host/cm_time.h"
#include "platform/host/fx_custom_parameter_value.h"
#include "platform/host/fx_error.h"
#include "platform/host/fx_image_tile.h"

class QWidget;

// The property dictionary: each entry a number (flags as 0 or 1).
using FxProperties = std::map<std::string, std::int64_t>;

class FxEffect {
public:
    virtual ~FxEffect() = default;

    virtual bool properties(FxProperties* properties, FxError* error) = 0;
    virtual bool addParametersWithError(FxError* error) = 0;
    virtual bool parameterChanged(std::uint32_t parameterID, CMTime time, FxError* error) = 0;
    // The class of a custom parameter's values, or nullptr for an id that is not custom.
    virtual const FxCustomParameterClass* classForCustomParameterID(std::uint32_t parameterID) = 0;
};

class FxTileableEffect : public FxEffect {
public:
    // The plug-in state at time: the bytes the host hands back with every tile of that frame.
    virtual bool pluginStateAtTimeQuality(std::vector<std::uint8_t>* pluginState, CMTime time, std::uint32_t quality,
                                          FxError* error) = 0;
    // The rectangle of the output image, given the input images.
    virtual bool destinationImageRect(FxRect* destinationImageRect, const std::vector<const FxImageTile*>& sourceImages,
                                      const FxImageTile& destinationImage, const std::vector<std::uint8_t>& pluginState,
                                      CMTime time, FxError* error) = 0;
    // The rectangle of input image sourceImageIndex that the output tile needs.
    virtual bool sourceTileRect(FxRect* sourceTileRect, std::uint32_t sourceImageIndex,
                                const std::vector<const FxImageTile*>& sourceImages, FxRect destinationTileRect,
                                const FxImageTile& destinationImage, const std::vector<std::uint8_t>& pluginState,
                                CMTime time, FxError* error) = 0;
    // Renders one output tile. The host calls it on several threads at once.
    virtual bool renderDestinationImage(const FxImageTile& destinationImage,
                                        const std::vector<const FxImageTile*>& sourceImages,
                                        const std::vector<std::uint8_t>& pluginState, CMTime time, FxError* error) = 0;
};

class FxCustomParameterViewHost_v2 {
public:
    virtual ~FxCustomParameterViewHost_v2() = default;
    // Called on the main thread for each parameter with a custom view; nullptr for none.
    virtual QWidget* createViewForParameterID(std::uint32_t parameterID) = 0;
};
