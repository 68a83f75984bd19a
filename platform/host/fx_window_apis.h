#pragma once
// The host interfaces for the effect's own window and the project's colour gamut.

#include <functional>

#include "platform/host/fx_error.h"
#include "platform/host/pro_api_accessing.h"

class QWidget;  // the window system's view; the host hands one out inside a window

struct FxSize {
    double width = 0;
    double height = 0;
};

class FxRemoteWindowAPI_v2 : public FxHostAPI {
public:
    static constexpr FxProtocol kProtocol = FxProtocol::FxRemoteWindowAPI_v2;

    // Asks for a window of `size`; reply receives a view that fills it, or nullptr and an error.
    // The reply may come later, on another thread.
    using Reply = std::function<void(QWidget* remoteView, const FxError* error)>;
    virtual void remoteWindowOfSize(FxSize size, Reply reply) = 0;
};

class FxColorGamutAPI_v2 : public FxHostAPI {
public:
    static constexpr FxProtocol kProtocol = FxProtocol::FxColorGamutAPI_v2;

    // The project's colour primaries: 0 for Rec.709, non-zero for a wide-gamut project.
    virtual unsigned colorPrimaries() = 0;
};
