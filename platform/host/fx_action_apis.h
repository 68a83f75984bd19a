#pragma once
// The host interfaces for edits made outside the host's inspector: every write from the
// effect's own window lies between startAction and endAction, and a drag is one named undo group.

#include <string>

#include "platform/host/cm_time.h"
#include "platform/host/pro_api_accessing.h"

class FxCustomParameterActionAPI_v4 : public FxHostAPI {
public:
    static constexpr FxProtocol kProtocol = FxProtocol::FxCustomParameterActionAPI_v4;

    // sender: the object that acts (only its identity is used).
    virtual void startAction(const void* sender) = 0;
    virtual CMTime currentTime() = 0;
    virtual void endAction(const void* sender) = 0;
};

class FxUndoAPI : public FxHostAPI {
public:
    static constexpr FxProtocol kProtocol = FxProtocol::FxUndoAPI;

    // Answers false when the host refuses the group.
    virtual bool startUndoGroup(const std::string& name) = 0;
    virtual void endUndoGroup() = 0;
};
