#pragma once
// The host stand-in: it creates effect instances, keeps every parameter's value over time,
// delivers each change back to the plug-in as parameterChanged on a service thread, records
// actions and undo groups, and hands out the host interfaces through each instance's API
// manager. Tests and the command line drive it directly, and can make it fail on purpose: a
// missing interface, a parameter creation or read that fails, a custom parameter without a value,
// a refused undo group or remote window.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/cm_time.h"
#include "platform/host/fx_error.h"
#include "platform/host/fx_plugin.h"
#include "platform/host/fx_window_apis.h"
#include "platform/host/host_events.h"
#include "platform/host/host_parameter.h"
#include "platform/host/host_service_queue.h"
#include "platform/host/pro_api_accessing.h"

inline constexpr const char* FxHostErrorDomain = "FxHostErrorDomain";

struct FxHostOptions {
    unsigned serviceThreads = 4;
};

class FxHostInstance;
struct HostInstanceState;

class FxHost {
public:
    // Makes the plug-in object of a new instance (initWithAPIManager:), or nullptr when the
    // plug-in cannot be made. The plug-in keeps the API manager without owning it.
    using PlugInFactory = std::function<std::shared_ptr<FxEffect>(std::shared_ptr<PROAPIAccessing>)>;
    // Opens a window of the size asked and replies with a view that fills it.
    using RemoteWindowProvider = std::function<void(FxSize, FxRemoteWindowAPI_v2::Reply)>;

    explicit FxHost(PlugInFactory factory, FxHostOptions options = {});
    ~FxHost();  // drains the service threads
    FxHost(const FxHost&) = delete;
    FxHost& operator=(const FxHost&) = delete;

    // A new instance with its plug-in made but no parameters yet; nullptr (with an error) when the
    // plug-in could not be made.
    std::shared_ptr<FxHostInstance> newInstance(FxError* error);
    // newInstance, then the plug-in's properties and parameters, as a host adds an effect to a
    // clip; nullptr (with the plug-in's error) when either fails.
    std::shared_ptr<FxHostInstance> createInstance(FxError* error);

    // Waits until every change, button action and remote-window reply queued so far has run.
    void drain();
    HostServiceQueue& serviceQueue() { return *serviceQueue_; }

    // What the host offers; every setting applies to all instances from the next call on.
    void setAPIMissing(FxProtocol protocol, bool missing = true);
    bool isAPIMissing(FxProtocol protocol) const;
    void failParameterCreation(std::uint32_t parameterID);  // that id's creation answers false
    bool failsParameterCreation(std::uint32_t parameterID) const;
    void failParameterRead(std::uint32_t parameterID);  // reading that id's value answers false
    bool failsParameterRead(std::uint32_t parameterID) const;
    // Reading that custom parameter answers true with no value (nil), as a host may.
    void readCustomValueAsNil(std::uint32_t parameterID);
    bool readsCustomValueAsNil(std::uint32_t parameterID) const;
    void setRefuseUndoGroups(bool refuse) { refuseUndoGroups_ = refuse; }
    bool refusesUndoGroups() const { return refuseUndoGroups_; }
    void setRefuseRemoteWindows(bool refuse) { refuseRemoteWindows_ = refuse; }
    void setRemoteWindowProvider(RemoteWindowProvider provider);
    void setColorPrimaries(unsigned primaries) { colorPrimaries_ = primaries; }
    unsigned colorPrimaries() const { return colorPrimaries_; }
    void setCurrentTime(CMTime time);
    CMTime currentTime() const;

    // Answers a remote-window request: the provider's window, or an error when refused or when the
    // host has no window system.
    void openRemoteWindow(FxSize size, FxRemoteWindowAPI_v2::Reply reply);

private:
    PlugInFactory factory_;
    std::unique_ptr<HostServiceQueue> serviceQueue_;
    mutable std::mutex lock_;
    std::set<FxProtocol> missingAPIs_;
    std::set<std::uint32_t> failingCreations_;
    std::set<std::uint32_t> failingReads_;
    std::set<std::uint32_t> nilCustomValues_;
    RemoteWindowProvider remoteWindowProvider_;
    CMTime currentTime_;
    std::atomic<bool> refuseUndoGroups_{false};
    std::atomic<bool> refuseRemoteWindows_{false};
    std::atomic<unsigned> colorPrimaries_{0};
};

// One effect instance in the host. The host must outlive its instances.
class FxHostInstance {
public:
    explicit FxHostInstance(std::shared_ptr<HostInstanceState> state);
    ~FxHostInstance();

    std::shared_ptr<FxEffect> plugIn() const;
    std::shared_ptr<PROAPIAccessing> apiManager() const;
    FxHost& host() const;

    // Asks the plug-in for its properties and its parameters.
    bool addParameters(FxError* error);
    const FxProperties& properties() const;

    // The parameters in the order the plug-in created them.
    std::vector<HostParameterInfo> parameters() const;
    std::optional<HostParameterInfo> parameter(std::uint32_t parameterID) const;
    std::optional<HostParameterInfo> parameterNamed(std::string_view name) const;
    // The value at time, as the retrieval interface reads it.
    std::optional<HostValue> valueAt(std::uint32_t parameterID, CMTime time) const;

    // Makes a parameter animated: its current value becomes a keyframe at time, and later writes
    // at other times add keyframes.
    bool setAnimated(std::uint32_t parameterID, CMTime time);
    // Presses a push button: its action runs on a service thread.
    bool pressButton(std::uint32_t parameterID);
    // Shows the instance in the inspector: asks the plug-in for the view of every parameter with a
    // custom view, on the calling thread (the host does it on the main thread). The views, in
    // parameter order; a parameter whose view the plug-in does not give is left out.
    std::vector<QWidget*> openInspector();
    // The plug-in's view of one parameter with the custom-view flag, asked on the calling thread;
    // nullptr for any other parameter or when the plug-in gives none.
    QWidget* customView(std::uint32_t parameterID);

    // A user's edit in the host's inspector, written at the host's current time through the same
    // path as the setting interface (limits, change delivery) and kept as one step of the host's
    // undo, recorded as an undo group named after the parameter. A slider held down is one edit:
    // beginEdit when it is pressed, edit for every move, endEdit when it is let go; edit outside
    // beginEdit and endEdit is an edit of its own. Push buttons and custom values are not edited
    // this way. false when the parameter cannot be edited, another edit is under way, or the host
    // refuses the value. An edit that changes nothing leaves no undo step.
    bool beginEdit(std::uint32_t parameterID);
    bool edit(std::uint32_t parameterID, HostValue value);
    void endEdit();
    //
    // The host's undo history holds those edits and, in the order they happened, what the plug-in
    // writes through the setting interface: every write inside an undo group of the plug-in is
    // part of one step named after the group, a write outside any group is a step of its own, and
    // what the plug-in writes while it answers a change joins the step that made the change.
    // Undo writes back the value before of every parameter the last step wrote, redo the value
    // after, each delivered to the plug-in like any write; a new step forgets what was undone.
    // false when there is nothing to undo or redo, or an edit or an undo group is under way.
    bool undo();
    bool redo();
    bool canUndo() const;
    bool canRedo() const;
    // Forgets every step to undo or redo, as a host does once a project has opened: the values it
    // opened with are where the history starts.
    void forgetHistory();
    // The names of the steps that can be undone, the last one undone first at the end.
    std::vector<std::string> undoNames() const;
    // Calls observer whenever what undo or redo would do may have changed, on the thread that
    // changed it. Removed with removeValueObserver.
    int addHistoryObserver(std::function<void()> observer);

    // Calls observer with the parameter id after every write that changes a value, whoever wrote
    // it, on the writing thread (often a service thread). The observer must not add or remove
    // observers. removeValueObserver waits for a call in progress, so that once it returns the
    // observer (of values, deliveries or the history) is never called again.
    int addValueObserver(std::function<void(std::uint32_t)> observer);
    // Calls observer with the parameter id once the plug-in has answered the change of a value
    // (parameterChanged returned, whatever it answered), on the service thread that delivered it.
    // Removed with removeValueObserver.
    int addDeliveryObserver(std::function<void(std::uint32_t)> observer);
    void removeValueObserver(int observerID);
    // The observers of values and of the history that are registered now.
    std::size_t observerCount() const;

    std::vector<HostEvent> events() const;
    void clearEvents();

private:
    std::shared_ptr<HostInstanceState> state_;
    // Lives as long as this handle: the plug-in holds it weakly, so once the instance is gone
    // every host interface reads as missing.
    std::shared_ptr<PROAPIAccessing> apiManager_;
    FxProperties properties_;
};
