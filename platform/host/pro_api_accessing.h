#pragma once
// The host's API manager of one effect instance: it hands out each host interface by protocol,
// or nothing when the host lacks it. Every caller treats a missing interface as a failure of its
// own operation.

#include <string_view>

enum class FxProtocol {
    FxParameterCreationAPI_v5,
    FxParameterRetrievalAPI_v6,
    FxParameterSettingAPI_v5,
    FxCustomParameterActionAPI_v4,
    FxUndoAPI,
    FxRemoteWindowAPI_v2,
    FxColorGamutAPI_v2,
};

// The protocol's name, as it appears in log lines.
std::string_view FxProtocolName(FxProtocol protocol);

// The base of every host interface.
class FxHostAPI {
public:
    virtual ~FxHostAPI() = default;
};

class PROAPIAccessing {
public:
    virtual ~PROAPIAccessing() = default;

    // The interface for protocol, or nullptr.
    virtual FxHostAPI* apiForProtocol(FxProtocol protocol) = 0;

    // Typed form: apiForProtocol<FxParameterRetrievalAPI_v6>().
    template <class API>
    API* apiForProtocol() {
        return dynamic_cast<API*>(apiForProtocol(API::kProtocol));
    }
};
