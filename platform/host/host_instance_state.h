#pragma once
// The host's side of one effect instance, shared by the instance handle, its API manager and the
// work queued for it. Internal to the host.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/host/fx_plugin.h"
#include "platform/host/host_events.h"
#include "platform/host/host_parameter.h"

class FxHost;

struct HostInstanceState {
    explicit HostInstanceState(FxHost& owner) : host(owner) {}

    FxHost& host;
    std::shared_ptr<FxEffect> plugIn;  // set once, right after the plug-in is made

    mutable std::mutex lock;
    std::vector<std::unique_ptr<HostParameter>> parameters;  // creation order
    std::vector<HostEvent> events;
    int openActions = 0;
    int openUndoGroups = 0;

    // Both with lock held.
    HostParameter* find(std::uint32_t parameterID) const;
    void record(HostEvent::Kind kind, std::uint32_t parameterID = 0, std::string text = {});

    // Queues parameterChanged for the plug-in on a service thread and records its answer.
    static void deliverChange(const std::shared_ptr<HostInstanceState>& state, std::uint32_t parameterID,
                              CMTime time);
};
