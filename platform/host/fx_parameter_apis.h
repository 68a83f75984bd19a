#pragma once
// The host interfaces that create, read and write an effect instance's parameters.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/cm_time.h"
#include "platform/host/fx_custom_parameter_value.h"
#include "platform/host/pro_api_accessing.h"

// Parameter flags are bit sets, passed as numbers. The host itself looks at two bits: a hidden
// parameter, which its inspector does not show, and a parameter with a custom view, for which it
// asks the plug-in for that view.
inline constexpr std::uint32_t kFxParameterFlag_HIDDEN = 1u << 1;
inline constexpr std::uint32_t kFxParameterFlag_CUSTOM_UI = 1u << 6;

// Each call answers true when the parameter exists afterwards.
class FxParameterCreationAPI_v5 : public FxHostAPI {
public:
    static constexpr FxProtocol kProtocol = FxProtocol::FxParameterCreationAPI_v5;

    virtual bool addCustomParameterWithName(const std::string& name, std::uint32_t parameterID,
                                            std::shared_ptr<const FxCustomParameterValue> defaultValue,
                                            std::uint32_t parameterFlags) = 0;
    // selector: the plug-in's action, called by the host when the button is pressed.
    virtual bool addPushButtonWithName(const std::string& name, std::uint32_t parameterID,
                                       std::function<void()> selector, std::uint32_t parameterFlags) = 0;
    virtual bool addPopupMenuWithName(const std::string& name, std::uint32_t parameterID, int defaultValue,
                                      const std::vector<std::string>& menuEntries, std::uint32_t parameterFlags) = 0;
    virtual bool addIntSliderWithName(const std::string& name, std::uint32_t parameterID, int defaultValue,
                                      int parameterMin, int parameterMax, int sliderMin, int sliderMax, int delta,
                                      std::uint32_t parameterFlags) = 0;
    virtual bool addToggleButtonWithName(const std::string& name, std::uint32_t parameterID, bool defaultValue,
                                         std::uint32_t parameterFlags) = 0;
    virtual bool addFloatSliderWithName(const std::string& name, std::uint32_t parameterID, double defaultValue,
                                        double parameterMin, double parameterMax, double sliderMin, double sliderMax,
                                        double delta, std::uint32_t parameterFlags) = 0;
};

// Each read answers false when it cannot read (no such parameter, or not of that kind).
class FxParameterRetrievalAPI_v6 : public FxHostAPI {
public:
    static constexpr FxProtocol kProtocol = FxProtocol::FxParameterRetrievalAPI_v6;

    virtual bool getIntValue(int* value, std::uint32_t parameterID, CMTime time) = 0;
    virtual bool getBoolValue(bool* value, std::uint32_t parameterID, CMTime time) = 0;
    virtual bool getFloatValue(double* value, std::uint32_t parameterID, CMTime time) = 0;
    // A value of its own for the caller, or nullptr when the host holds none.
    virtual bool getCustomParameterValue(std::shared_ptr<FxCustomParameterValue>* value, std::uint32_t parameterID,
                                         CMTime time) = 0;
};

// A write reaches the host's project and comes back as parameterChanged.
class FxParameterSettingAPI_v5 : public FxHostAPI {
public:
    static constexpr FxProtocol kProtocol = FxProtocol::FxParameterSettingAPI_v5;

    virtual bool setIntValue(int value, std::uint32_t parameterID, CMTime time) = 0;
    virtual bool setBoolValue(bool value, std::uint32_t parameterID, CMTime time) = 0;
    virtual bool setFloatValue(double value, std::uint32_t parameterID, CMTime time) = 0;
    virtual bool setCustomParameterValue(std::shared_ptr<const FxCustomParameterValue> value, std::uint32_t parameterID,
                                         CMTime time) = 0;
};
