#pragma once
// The host's side of one effect instance, shared by the instance handle, its API manager and the
// work queued for it. Internal to the host.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/fx_plugin.h"
#include "platform/host/host_events.h"
#include "platform/host/host_parameter.h"

class FxHost;

// One user's edit in the host's inspector, as its undo list keeps it: the parameter, the time it
// was written at, and its value before and after.
struct HostUndoStep {
    std::string name;  // the parameter's name, as the host's undo names the edit
    std::uint32_t parameterID = 0;
    CMTime time;
    HostValue before;
    HostValue after;
};

struct HostInstanceState {
    explicit HostInstanceState(FxHost& owner) : host(owner) {}

    FxHost& host;
    std::shared_ptr<FxEffect> plugIn;  // set once, right after the plug-in is made

    mutable std::mutex lock;
    std::vector<std::unique_ptr<HostParameter>> parameters;  // creation order
    std::vector<HostEvent> events;
    int openActions = 0;
    int openUndoGroups = 0;
    std::optional<HostUndoStep> openEdit;  // a user's edit under way, such as a slider held down
    std::vector<HostUndoStep> undoSteps;   // the last one is undone first
    std::vector<HostUndoStep> redoSteps;

    // Told of every write that changed a value, after the write, on the writing thread. Held
    // under their own lock, so that removing one waits for a call in progress.
    std::mutex observersLock;
    std::map<int, std::function<void(std::uint32_t)>> observers;
    int nextObserver = 1;

    // Both with lock held.
    HostParameter* find(std::uint32_t parameterID) const;
    void record(HostEvent::Kind kind, std::uint32_t parameterID = 0, std::string text = {});

    // Writes value at time as the setting interface does: clamped to the parameter's limits and
    // recorded; when the value changed, the observers are told and parameterChanged is queued.
    // stored receives the value the parameter holds afterwards. false when the host refuses it.
    static bool write(const std::shared_ptr<HostInstanceState>& state, std::uint32_t parameterID, HostValue value,
                      CMTime time, std::optional<HostValue>* stored = nullptr);

    // Queues parameterChanged for the plug-in on a service thread and records its answer.
    static void deliverChange(const std::shared_ptr<HostInstanceState>& state, std::uint32_t parameterID,
                              CMTime time);
};
