/*
 * Implements the host's end of each interface a plug-in can ask for, as small adapters that share
 * one HostInstanceState. MakeHostAPIManager builds a manager that shares ownership of that state,
 * holds one adapter per interface and hands out plain pointers to them, so those pointers last
 * only as long as the manager. Parameter calls check their arguments, take the state's lock and
 * then look up, add or read a parameter; action and undo calls change counters and record events
 * under the same lock. The host object inside the state decides whether a call is made to fail.
 * Writes and undo history notices go through static functions of HostInstanceState, called after
 * any lock taken here is released.
 */
#include "platform/host/host_api_manager.h"

#include <cmath>
#include <utility>

#include "platform/host/fx_action_apis.h"
#include "platform/host/fx_host.h"
#include "platform/host/fx_parameter_apis.h"
#include "platform/host/fx_window_apis.h"
#include "platform/host/host_instance_state.h"

// GCC 12 with the sanitizers warns that copying a HostValue that holds a number may read the
// custom alternative's shared pointer uninitialised; the variant never reads an alternative that
// is not active, so the warning is false.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace {

class Creation final : public FxParameterCreationAPI_v5 {
public:
    explicit Creation(HostInstanceState& state) : state_(state) {}

    bool addCustomParameterWithName(const std::string& name, std::uint32_t parameterID,
                                    std::shared_ptr<const FxCustomParameterValue> defaultValue,
                                    std::uint32_t parameterFlags) override {
        // The plug-in names the class for each custom parameter id, so with no plug-in attached
        // the lookup gives null and the creation is refused by the next check.
        const FxCustomParameterClass* customClass =
            state_.plugIn ? state_.plugIn->classForCustomParameterID(parameterID) : nullptr;
        if (!defaultValue || customClass == nullptr || !customClass->supportsSecureCoding) return false;
        // The default takes the same storeCustom route as later writes in Setting, so a value that
        // cannot be stored refuses the parameter before anything is added.
        std::optional<HostCustomValue> stored = HostParameter::storeCustom(*defaultValue, *customClass);
        if (!stored) return false;
        HostParameterInfo info = base(name, parameterID, HostParameterKind::Custom, parameterFlags);
        info.customClass = customClass;
        return add(std::move(info), HostValue{std::move(*stored)});
    }

    bool addPushButtonWithName(const std::string& name, std::uint32_t parameterID, std::function<void()> selector,
                               std::uint32_t parameterFlags) override {
        HostParameterInfo info = base(name, parameterID, HostParameterKind::PushButton, parameterFlags);
        info.selector = std::move(selector);
        // A button has no value, so it is added with an empty default instead of a HostValue.
        return add(std::move(info), std::nullopt);
    }

    bool addPopupMenuWithName(const std::string& name, std::uint32_t parameterID, int defaultValue,
                              const std::vector<std::string>& menuEntries, std::uint32_t parameterFlags) override {
        // The default is an index into the entries: with three entries 0 to 2 are accepted and 3
        // is refused. Refusing an empty menu also keeps the unsigned size() - 1 below from
        // wrapping round to a huge maximum.
        if (menuEntries.empty() || defaultValue < 0 || defaultValue >= int(menuEntries.size())) return false;
        HostParameterInfo info = base(name, parameterID, HostParameterKind::PopupMenu, parameterFlags);
        info.menuEntries = menuEntries;
        info.parameterMin = info.sliderMin = 0;
        info.parameterMax = info.sliderMax = double(menuEntries.size() - 1);
        return add(std::move(info), HostValue{defaultValue});
    }

    bool addIntSliderWithName(const std::string& name, std::uint32_t parameterID, int defaultValue, int parameterMin,
                              int parameterMax, int sliderMin, int sliderMax, int delta,
                              std::uint32_t parameterFlags) override {
        // Both limits are inclusive: with 0 to 10 a default of 10 passes and 11 is refused. The
        // slider limits are not checked against them, only stored.
        if (parameterMin > parameterMax || defaultValue < parameterMin || defaultValue > parameterMax) return false;
        HostParameterInfo info = base(name, parameterID, HostParameterKind::IntSlider, parameterFlags);
        limits(info, parameterMin, parameterMax, sliderMin, sliderMax, delta);
        return add(std::move(info), HostValue{defaultValue});
    }

    bool addToggleButtonWithName(const std::string& name, std::uint32_t parameterID, bool defaultValue,
                                 std::uint32_t parameterFlags) override {
        return add(base(name, parameterID, HostParameterKind::Toggle, parameterFlags), HostValue{defaultValue});
    }

    bool addFloatSliderWithName(const std::string& name, std::uint32_t parameterID, double defaultValue,
                                double parameterMin, double parameterMax, double sliderMin, double sliderMax,
                                double delta, std::uint32_t parameterFlags) override {
        // The comparisons are negated because every ordered comparison with NaN is false. A NaN
        // limit or default therefore fails here, where a plain defaultValue < parameterMin test
        // would let it through.
        if (!(parameterMin <= parameterMax) || !(defaultValue >= parameterMin && defaultValue <= parameterMax)) {
            return false;
        }
        HostParameterInfo info = base(name, parameterID, HostParameterKind::FloatSlider, parameterFlags);
        limits(info, parameterMin, parameterMax, sliderMin, sliderMax, delta);
        return add(std::move(info), HostValue{defaultValue});
    }

private:
    static HostParameterInfo base(const std::string& name, std::uint32_t id, HostParameterKind kind,
                                  std::uint32_t flags) {
        HostParameterInfo info;
        info.parameterID = id;
        info.name = name;
        info.kind = kind;
        info.flags = flags;
        return info;
    }

    static void limits(HostParameterInfo& info, double min, double max, double sliderMin, double sliderMax,
                       double delta) {
        info.parameterMin = min;
        info.parameterMax = max;
        info.sliderMin = sliderMin;
        info.sliderMax = sliderMax;
        info.delta = delta;
    }

    // Last step of every add call. It takes the info by value, so the callers can move their
    // strings, entries and selector into the stored parameter.
    bool add(HostParameterInfo info, const std::optional<HostValue>& defaultValue) {
        if (state_.host.failsParameterCreation(info.parameterID)) return false;
        // The id check and the push_back share one lock, so two threads adding the same id cannot
        // both find it free.
        std::lock_guard<std::mutex> guard(state_.lock);
        if (state_.find(info.parameterID) != nullptr) return false;  // ids are unique
        // Appending keeps the parameters in creation order, and holding each by unique_ptr keeps
        // its address steady when the vector grows.
        state_.parameters.push_back(std::make_unique<HostParameter>(std::move(info), defaultValue));
        return true;
    }

    HostInstanceState& state_;
};

class Retrieval final : public FxParameterRetrievalAPI_v6 {
public:
    explicit Retrieval(HostInstanceState& state) : state_(state) {}

    bool getIntValue(int* value, std::uint32_t parameterID, CMTime time) override {
        return read<int>(value, parameterID, time);
    }
    bool getBoolValue(bool* value, std::uint32_t parameterID, CMTime time) override {
        return read<bool>(value, parameterID, time);
    }
    bool getFloatValue(double* value, std::uint32_t parameterID, CMTime time) override {
        return read<double>(value, parameterID, time);
    }
    bool getCustomParameterValue(std::shared_ptr<FxCustomParameterValue>* value, std::uint32_t parameterID,
                                 CMTime time) override {
        HostCustomValue custom;
        // The value is copied out under read's lock, and copyWithZone runs after that lock is
        // released. A parameter without a decoded value, or one the host is told to read as nil,
        // still gives true with a null pointer, so callers must test both the result and the
        // pointer.
        if (value == nullptr || !read<HostCustomValue>(&custom, parameterID, time)) return false;
        *value = custom.decoded && !state_.host.readsCustomValueAsNil(parameterID) ? custom.decoded->copyWithZone()
                                                                                   : nullptr;
        return true;
    }

private:
    // Copies the parameter's value at time into *value; every false return leaves *value as it
    // was. The type must match the stored alternative exactly, with no conversion: a float slider
    // read through getIntValue fails, while a popup menu is read as an int because its index is
    // stored as one.
    template <class T>
    bool read(T* value, std::uint32_t parameterID, CMTime time) {
        if (value == nullptr || state_.host.failsParameterRead(parameterID)) return false;
        std::lock_guard<std::mutex> guard(state_.lock);
        const HostParameter* parameter = state_.find(parameterID);
        if (parameter == nullptr) return false;
        const std::optional<HostValue> current = parameter->valueAt(time);
        if (!current || !std::holds_alternative<T>(*current)) return false;
        *value = std::get<T>(*current);
        return true;
    }

    HostInstanceState& state_;
};

// Turns each typed setter into a HostInstanceState::write. That function takes a shared pointer to
// the state, which the plain reference cannot supply, so a weak pointer is kept beside it; being
// weak, it adds no ownership.
class Setting final : public FxParameterSettingAPI_v5 {
public:
    Setting(HostInstanceState& state, std::weak_ptr<HostInstanceState> self) : state_(state), self_(std::move(self)) {}

    bool setIntValue(int value, std::uint32_t parameterID, CMTime time) override {
        return write(HostValue{value}, parameterID, time);
    }
    bool setBoolValue(bool value, std::uint32_t parameterID, CMTime time) override {
        return write(HostValue{value}, parameterID, time);
    }
    bool setFloatValue(double value, std::uint32_t parameterID, CMTime time) override {
        return write(HostValue{value}, parameterID, time);
    }
    bool setCustomParameterValue(std::shared_ptr<const FxCustomParameterValue> value, std::uint32_t parameterID,
                                 CMTime time) override {
        if (!value) return false;
        const FxCustomParameterClass* customClass = nullptr;
        {
            // The lock covers only the lookup. It must be free again before storeCustom and write
            // run, so the class pointer is carried out of this block.
            std::lock_guard<std::mutex> guard(state_.lock);
            const HostParameter* parameter = state_.find(parameterID);
            if (parameter == nullptr) return false;
            customClass = parameter->info().customClass;
        }
        // A parameter without a custom class cannot take a custom value, which keeps such values
        // out of sliders, toggles and menus.
        if (customClass == nullptr) return false;
        std::optional<HostCustomValue> stored = HostParameter::storeCustom(*value, *customClass);
        if (!stored) return false;
        return write(HostValue{std::move(*stored)}, parameterID, time);
    }

private:
    // Common end of all setters. If the state has already gone, lock() gives null and the write
    // fails; otherwise the local shared pointer keeps the state alive until write returns.
    bool write(HostValue value, std::uint32_t parameterID, CMTime time) {
        const std::shared_ptr<HostInstanceState> self = self_.lock();
        return self && HostInstanceState::write(self, parameterID, std::move(value), time, nullptr,
                                                HostInstanceState::Writer::PlugIn);
    }

    HostInstanceState& state_;
    std::weak_ptr<HostInstanceState> self_;
};

class Action final : public FxCustomParameterActionAPI_v4 {
public:
    explicit Action(HostInstanceState& state) : state_(state) {}

    void startAction(const void* /*sender*/) override {
        std::lock_guard<std::mutex> guard(state_.lock);
        // Raised before the event is recorded, so the state that record sees already counts this
        // action.
        ++state_.openActions;
        state_.record(HostEvent::Kind::ActionStarted);
    }
    CMTime currentTime() override { return state_.host.currentTime(); }
    void endAction(const void* /*sender*/) override {
        std::lock_guard<std::mutex> guard(state_.lock);
        // An end without a matching start is still recorded, but the count stops at zero and does
        // not turn negative.
        if (state_.openActions > 0) --state_.openActions;
        state_.record(HostEvent::Kind::ActionEnded);
    }

private:
    HostInstanceState& state_;
};

class Undo final : public FxUndoAPI {
public:
    explicit Undo(HostInstanceState& state) : state_(state) {}

    // A group collects every write of the plug-in until it ends; a group opened inside another
    // joins the outer one.
    bool startUndoGroup(const std::string& name) override {
        {
            // The lock is held in an inner block so that it is released before notifyHistory is
            // called; endUndoGroup has the same shape.
            std::lock_guard<std::mutex> guard(state_.lock);
            if (state_.host.refusesUndoGroups()) {
                // A refusal is recorded but raises neither counter, so the caller must not send an
                // endUndoGroup for it: that would close a group opened earlier.
                state_.record(HostEvent::Kind::UndoGroupRefused, 0, name);
                return false;
            }
            ++state_.openUndoGroups;
            // Only the outermost start, at depth 0, creates the step and names it. Starting "A"
            // and then "B" leaves one open step named "A" at depth 2.
            if (state_.groupDepth++ == 0) state_.openGroup = HostUndoStep{name, {}};
            state_.record(HostEvent::Kind::UndoGroupStarted, 0, name);
        }
        HostInstanceState::notifyHistory(state_);  // no undo while a group is open
        return true;
    }
    void endUndoGroup() override {
        {
            std::lock_guard<std::mutex> guard(state_.lock);
            if (state_.openUndoGroups > 0) --state_.openUndoGroups;
            state_.record(HostEvent::Kind::UndoGroupEnded);
            // With no group open there is no step to push and no history change to announce, so
            // only the event remains.
            if (state_.groupDepth == 0) return;
            // Closing the inner of two groups takes the depth from 2 to 1 and pushes nothing;
            // closing the outer takes it to 0 and pushes the one step that holds both.
            if (--state_.groupDepth == 0 && state_.openGroup) {
                state_.pushStep(std::move(*state_.openGroup));
                // Moving from the step leaves the optional engaged, so it has to be emptied
                // explicitly.
                state_.openGroup.reset();
            }
        }
        HostInstanceState::notifyHistory(state_);
    }

private:
    HostInstanceState& state_;
};

class RemoteWindow final : public FxRemoteWindowAPI_v2 {
public:
    explicit RemoteWindow(HostInstanceState& state) : state_(state) {}
    // No lock is taken here, so a reply that arrives before this call returns can use the other
    // interfaces without meeting a lock held by it.
    void remoteWindowOfSize(FxSize size, Reply reply) override { state_.host.openRemoteWindow(size, std::move(reply)); }

private:
    HostInstanceState& state_;
};

class ColorGamut final : public FxColorGamutAPI_v2 {
public:
    explicit ColorGamut(HostInstanceState& state) : state_(state) {}
    unsigned colorPrimaries() override { return state_.host.colorPrimaries(); }

private:
    HostInstanceState& state_;
};

class HostAPIManager final : public PROAPIAccessing {
public:
    // The state must not be null, since every adapter binds to *state. The pointer is copied into
    // state_, not moved, because the later initialisers still read the parameter.
    explicit HostAPIManager(std::shared_ptr<HostInstanceState> state)
        : state_(state),
          creation_(*state),
          retrieval_(*state),
          setting_(*state, state),
          action_(*state),
          undo_(*state),
          remoteWindow_(*state),
          colorGamut_(*state) {}

    FxHostAPI* apiForProtocol(FxProtocol protocol) override {
        // Asked on each call and before the switch, so a host that reports an interface as missing
        // gives null even though the adapter exists. Callers have to test the result.
        if (state_->host.isAPIMissing(protocol)) return nullptr;
        switch (protocol) {
            case FxProtocol::FxParameterCreationAPI_v5: return &creation_;
            case FxProtocol::FxParameterRetrievalAPI_v6: return &retrieval_;
            case FxProtocol::FxParameterSettingAPI_v5: return &setting_;
            case FxProtocol::FxCustomParameterActionAPI_v4: return &action_;
            case FxProtocol::FxUndoAPI: return &undo_;
            case FxProtocol::FxRemoteWindowAPI_v2: return &remoteWindow_;
            case FxProtocol::FxColorGamutAPI_v2: return &colorGamut_;
        }
        // Reached only for a value outside the enumerators above. Leaving out a default label lets
        // the compiler warn when a new protocol has no case.
        return nullptr;
    }

private:
    // Declared first so that it is built before the adapters and destroyed after them; they hold
    // references into this state.
    std::shared_ptr<HostInstanceState> state_;
    Creation creation_;
    Retrieval retrieval_;
    Setting setting_;
    Action action_;
    Undo undo_;
    RemoteWindow remoteWindow_;
    ColorGamut colorGamut_;
};

}  // namespace

std::shared_ptr<PROAPIAccessing> MakeHostAPIManager(std::shared_ptr<HostInstanceState> state) {
    return std::make_shared<HostAPIManager>(std::move(state));
}
