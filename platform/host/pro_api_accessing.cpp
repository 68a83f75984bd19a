/*
 * Turns a protocol into its log name; the views point at string literals, so they stay valid for
 * the whole run.
 */
#include "platform/host/pro_api_accessing.h"

std::string_view FxProtocolName(FxProtocol protocol) {
    switch (protocol) {
        case FxProtocol::FxParameterCreationAPI_v5: return "FxParameterCreationAPI_v5";
        case FxProtocol::FxParameterRetrievalAPI_v6: return "FxParameterRetrievalAPI_v6";
        case FxProtocol::FxParameterSettingAPI_v5: return "FxParameterSettingAPI_v5";
        case FxProtocol::FxCustomParameterActionAPI_v4: return "FxCustomParameterActionAPI_v4";
        case FxProtocol::FxUndoAPI: return "FxUndoAPI";
        case FxProtocol::FxRemoteWindowAPI_v2: return "FxRemoteWindowAPI_v2";
        case FxProtocol::FxColorGamutAPI_v2: return "FxColorGamutAPI_v2";
    }
    // Reached only by a value outside the enumerators; without a default case, compilers can warn
    // about an unhandled one.
    return "unknown protocol";
}
