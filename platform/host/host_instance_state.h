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

// One parameter's part in an undo step: the time it was written at, its value before the
// step's first write of it and after its last.
struct HostUndoWrite {
    std::uint32_t parameterID = 0;
    CMTime time;
    HostValue before;
    HostValue after;
};

// One step of the host's undo: a user's edit in the inspector, an undo group of the plug-in with
// every write made inside it, or a plug-in's write outside any group.
struct HostUndoStep {
    std::string name;                   // the edited parameter's name or the group's name
    std::vector<HostUndoWrite> writes;  // in the order of each parameter's first write

    // Adds a write: a parameter already in the step keeps its value before.
    void add(std::uint32_t parameterID, CMTime time, const HostValue& before, const HostValue& after);
    // Whether undoing the step would change anything.
    bool changesAnything() const;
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
    std::optional<HostUndoStep> openEdit;   // a user's edit under way, such as a slider held down
    std::optional<HostUndoStep> openGroup;  // the plug-in's undo group under way
    int groupDepth = 0;                     // the plug-in's groups open (nested ones join the outer)
    std::vector<HostUndoStep> undoSteps;    // the last one is undone first
    std::vector<HostUndoStep> redoSteps;

    // Told of every write that changed a value, after the write, on the writing thread. Held
    // under their own lock, so that removing one waits for a call in progress.
    std::mutex observersLock;
    std::map<int, std::function<void(std::uint32_t)>> observers;
    std::map<int, std::function<void()>> historyObservers;                // told when undo or redo may change
    std::map<int, std::function<void(std::uint32_t)>> deliveryObservers;  // told once the plug-in answered
    int nextObserver = 1;

    // Both with lock held.
    HostParameter* find(std::uint32_t parameterID) const;
    void record(HostEvent::Kind kind, std::uint32_t parameterID = 0, std::string text = {});

    // Who writes: the host itself (an undo or redo), the user's edit under way in the inspector
    // (which keeps the value after in that edit), or the plug-in through the setting interface,
    // whose writes become undo steps here.
    enum class Writer { Host, Inspector, PlugIn };

    // Writes value at time as the setting interface does: clamped to the parameter's limits and
    // recorded; when the value changed, the observers are told and parameterChanged is queued.
    // stored receives the value the parameter holds afterwards. false when the host refuses it.
    // A plug-in's write that changes a value joins its open undo group, or is a step of its own.
    static bool write(const std::shared_ptr<HostInstanceState>& state, std::uint32_t parameterID, HostValue value,
                      CMTime time, std::optional<HostValue>* stored = nullptr, Writer writer = Writer::Host);

    // With lock held: a finished step joins the undo list (when it changes anything) and forgets
    // what was undone; the plug-in's writes into the open group or as steps of their own.
    void pushStep(HostUndoStep step);
    void recordPlugInWrite(std::uint32_t parameterID, CMTime time, const HostValue& before, const HostValue& after);
    bool historyBusy() const { return openEdit.has_value() || groupDepth > 0; }

    // Tells the history observers, without lock held.
    static void notifyHistory(HostInstanceState& state);

    // Without lock held: tells the value observers of a changed value, then queues
    // parameterChanged for the plug-in on a service thread and records its answer.
    static void deliverChange(const std::shared_ptr<HostInstanceState>& state, std::uint32_t parameterID, CMTime time);
};
