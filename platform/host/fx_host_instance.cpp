/*
 * Keeps one effect instance's parameters, event log and undo history, and carries each changed
 * value to the plug-in. A write stores the value under the state's lock, then calls value
 * observers and hands the plug-in's parameterChanged call to the host's service queue once the
 * lock is released. Inspector edits run from beginEdit through edit to endEdit and become one undo
 * step, while plug-in writes join the step that caused them or form their own. Undo and redo move
 * steps between two lists and deliver the resulting changes the same way. One mutex guards
 * parameters, events and history, a second one the observer maps.
 */
#include "platform/host/fx_host.h"

#include <algorithm>
#include <utility>

#include "platform/host/fx_parameter_apis.h"
#include "platform/host/host_api_manager.h"
#include "platform/host/host_instance_state.h"

// The pointer belongs to the parameters list and is nullptr for an unknown id. Callers hold the
// state's lock for as long as they use it, and copy out what they need afterwards.
HostParameter* HostInstanceState::find(std::uint32_t parameterID) const {
    for (const auto& parameter : parameters) {
        if (parameter->info().parameterID == parameterID) return parameter.get();
    }
    return nullptr;
}

// Each event keeps the action and undo group counts of the moment it is recorded, so a caller that
// changes a count must do so before or after this call deliberately. Callers hold the lock.
void HostInstanceState::record(HostEvent::Kind kind, std::uint32_t parameterID, std::string text) {
    events.push_back(HostEvent{kind, parameterID, std::move(text), openActions, openUndoGroups});
}

namespace {

// The change being delivered on this thread, if any: the plug-in's writes while it answers a
// change belong to the step that made the change.
struct Delivery {
    const HostInstanceState* state = nullptr;
    std::uint32_t parameterID = 0;
};
// Being per thread, it marks only writes made from inside the parameterChanged call itself. A
// write from another thread during that call counts as an ordinary one.
thread_local Delivery currentDelivery;

bool Writes(const HostUndoStep& step, std::uint32_t parameterID) {
    return std::any_of(step.writes.begin(), step.writes.end(),
                       [parameterID](const HostUndoWrite& w) { return w.parameterID == parameterID; });
}

}  // namespace

// A parameter appears at most once in a step: a repeated write keeps the first before and replaces
// the after. Writes of 1 to 2 and then 2 to 3 leave one entry, 1 to 3, so one undo goes back to 1.
void HostUndoStep::add(std::uint32_t parameterID, CMTime time, const HostValue& before, const HostValue& after) {
    for (HostUndoWrite& write : writes) {
        if (write.parameterID == parameterID) {
            write.time = time;
            write.after = after;
            return;
        }
    }
    writes.push_back(HostUndoWrite{parameterID, time, before, after});
}

// False for a step without writes as well, so a step that passes this test has a first write for
// ReplayStep to name in its event.
bool HostUndoStep::changesAnything() const {
    return std::any_of(writes.begin(), writes.end(),
                       [](const HostUndoWrite& w) { return !HostParameter::sameValue(w.before, w.after); });
}

// A step that ends where it began is dropped and leaves the redo list alone. Only a real change
// clears redo, because the steps there hold values from before that change. Called with the lock
// held.
void HostInstanceState::pushStep(HostUndoStep step) {
    if (!step.changesAnything()) return;
    undoSteps.push_back(std::move(step));
    redoSteps.clear();
}

// Runs under the lock that write took. It picks the step in this order: the one that caused the
// delivery, the open group, or a new step of its own.
void HostInstanceState::recordPlugInWrite(std::uint32_t parameterID, CMTime time, const HostValue& before,
                                          const HostValue& after) {
    // The instance is compared too, so a plug-in call that writes to another instance while
    // answering makes a normal step there.
    if (currentDelivery.state == this) {
        // The plug-in answering a change (a LUT export puts its popup back): the write joins the
        // step that made the change, so undoing that step does not replay the answer. An answer to
        // an undo or redo is left out: the step undone or redone holds the values to go back to.
        const std::uint32_t cause = currentDelivery.parameterID;
        // The open group and open edit are tried before the finished steps because the queue may
        // deliver a change while its edit is still open, or only after endEdit has pushed it.
        if (openGroup && Writes(*openGroup, cause)) {
            openGroup->add(parameterID, time, before, after);
        } else if (openEdit && Writes(*openEdit, cause)) {
            openEdit->add(parameterID, time, before, after);
        } else if (!undoSteps.empty() && Writes(undoSteps.back(), cause)) {
            undoSteps.back().add(parameterID, time, before, after);
            // The answer can cancel the step. If a popup went from 0 to 1 and the plug-in puts it
            // back to 0, the merged write is 0 to 0, and the step is removed so that undo has no
            // empty entry.
            if (!undoSteps.back().changesAnything()) undoSteps.pop_back();
        }
        return;
    }
    if (groupDepth > 0 && openGroup) {
        openGroup->add(parameterID, time, before, after);
        return;
    }
    const HostParameter* parameter = find(parameterID);
    HostUndoStep step{parameter != nullptr ? parameter->info().name : std::string(), {}};
    step.add(parameterID, time, before, after);
    pushStep(std::move(step));
}

// Observers run with observersLock held, so they must not add or remove observers from inside the
// call. Callers release the state's lock first, which lets an observer ask canUndo or undoNames.
void HostInstanceState::notifyHistory(HostInstanceState& state) {
    std::lock_guard<std::mutex> guard(state.observersLock);
    for (const auto& [observerID, observer] : state.historyObservers) observer();
}

// Answers false for an unknown parameter or a refused value, and true for an accepted one even if
// nothing changed. Only a changed value is delivered, but every accepted write is recorded as an
// event.
bool HostInstanceState::write(const std::shared_ptr<HostInstanceState>& state, std::uint32_t parameterID,
                              HostValue value, CMTime time, std::optional<HostValue>* stored, Writer writer) {
    bool changed = false;
    bool historyChanged = false;
    {
        std::lock_guard<std::mutex> guard(state->lock);
        HostParameter* parameter = state->find(parameterID);
        if (parameter == nullptr) return false;
        const std::optional<HostValue> before = parameter->valueAt(time);
        if (!parameter->write(time, std::move(value), &changed)) return false;
        state->record(HostEvent::Kind::ParameterWritten, parameterID);
        // Read back rather than taken from the argument, so that the caller and the undo step get
        // the value the parameter actually holds at that time.
        const std::optional<HostValue> after = parameter->valueAt(time);
        if (stored != nullptr) *stored = after;
        // Only the after moves during an inspector edit; the before stays as beginEdit read it. A
        // slider dragged from 0.2 through 0.5 to 0.9 gives a single step from 0.2 to 0.9.
        if (writer == Writer::Inspector && after && state->openEdit &&
            state->openEdit->writes.front().parameterID == parameterID) {
            state->openEdit->writes.front().after = *after;
        }
        if (changed && writer == Writer::PlugIn && before && after) {
            const std::size_t undoable = state->undoSteps.size(), redoable = state->redoSteps.size();
            state->recordPlugInWrite(parameterID, time, *before, *after);
            // The list sizes show whether a step was added or removed. An answer merged into an
            // existing step leaves both sizes as they were, so history observers are not called
            // for it.
            historyChanged = state->undoSteps.size() != undoable || state->redoSteps.size() != redoable;
        }
    }
    if (changed) deliverChange(state, parameterID, time);
    if (historyChanged) notifyHistory(*state);
    return true;
}

// Must be called without the state's lock: value observers run at once on the calling thread and
// may read values, and the queued work takes the lock itself to record the outcome.
void HostInstanceState::deliverChange(const std::shared_ptr<HostInstanceState>& state, std::uint32_t parameterID,
                                      CMTime time) {
    {
        std::lock_guard<std::mutex> guard(state->observersLock);
        for (const auto& [observerID, observer] : state->observers) observer(parameterID);
    }
    // The captured shared pointer keeps the state, and with it the plug-in, alive until the queued
    // call has finished, even if the instance is destroyed first.
    state->host.serviceQueue().async([state, parameterID, time] {
        FxError error;
        // The previous mark is put back afterwards, so a delivery nested inside another on the
        // same thread does not end the outer one's.
        const Delivery outer = currentDelivery;
        currentDelivery = Delivery{state.get(), parameterID};
        const bool ok = state->plugIn->parameterChanged(parameterID, time, &error);
        currentDelivery = outer;
        {
            std::lock_guard<std::mutex> guard(state->lock);
            state->record(ok ? HostEvent::Kind::ChangeDelivered : HostEvent::Kind::ChangeFailed, parameterID,
                          ok ? std::string() : error.text());
        }
        // Delivery observers hear of a change after its event is recorded, whether the plug-in
        // succeeded or failed, so they can read the result through events.
        std::lock_guard<std::mutex> guard(state->observersLock);
        for (const auto& [observerID, observer] : state->deliveryObservers) observer(parameterID);
    });
}

FxHostInstance::FxHostInstance(std::shared_ptr<HostInstanceState> state)
    : state_(std::move(state)), apiManager_(MakeHostAPIManager(state_)) {}

FxHostInstance::~FxHostInstance() = default;

std::shared_ptr<FxEffect> FxHostInstance::plugIn() const { return state_->plugIn; }

std::shared_ptr<PROAPIAccessing> FxHostInstance::apiManager() const { return apiManager_; }

FxHost& FxHostInstance::host() const { return state_->host; }

// The properties are fetched first and kept even if adding the parameters then fails. The lock is
// not held here, since the plug-in calls back into the host to create its parameters.
bool FxHostInstance::addParameters(FxError* error) {
    FxProperties properties;
    if (!state_->plugIn->properties(&properties, error)) return false;
    properties_ = std::move(properties);
    return state_->plugIn->addParametersWithError(error);
}

const FxProperties& FxHostInstance::properties() const { return properties_; }

std::vector<HostParameterInfo> FxHostInstance::parameters() const {
    std::lock_guard<std::mutex> guard(state_->lock);
    std::vector<HostParameterInfo> infos;
    for (const auto& parameter : state_->parameters) infos.push_back(parameter->info());
    return infos;
}

std::optional<HostParameterInfo> FxHostInstance::parameter(std::uint32_t parameterID) const {
    std::lock_guard<std::mutex> guard(state_->lock);
    const HostParameter* found = state_->find(parameterID);
    if (found == nullptr) return std::nullopt;
    return found->info();
}

std::optional<HostParameterInfo> FxHostInstance::parameterNamed(std::string_view name) const {
    std::lock_guard<std::mutex> guard(state_->lock);
    for (const auto& parameter : state_->parameters) {
        if (parameter->info().name == name) return parameter->info();
    }
    return std::nullopt;
}

std::optional<HostValue> FxHostInstance::valueAt(std::uint32_t parameterID, CMTime time) const {
    std::lock_guard<std::mutex> guard(state_->lock);
    const HostParameter* found = state_->find(parameterID);
    if (found == nullptr) return std::nullopt;
    return found->valueAt(time);
}

bool FxHostInstance::setAnimated(std::uint32_t parameterID, CMTime time) {
    std::lock_guard<std::mutex> guard(state_->lock);
    HostParameter* found = state_->find(parameterID);
    if (found == nullptr || found->info().kind == HostParameterKind::PushButton) return false;
    found->setAnimated(time);
    return true;
}

// The selector is copied under the lock and run without it, so the plug-in's action can read and
// write parameters. True means the press was queued, not that the action has run.
bool FxHostInstance::pressButton(std::uint32_t parameterID) {
    std::function<void()> selector;
    {
        std::lock_guard<std::mutex> guard(state_->lock);
        const HostParameter* found = state_->find(parameterID);
        if (found == nullptr || found->info().kind != HostParameterKind::PushButton) return false;
        selector = found->info().selector;
    }
    if (!selector) return false;
    state_->host.serviceQueue().async([state = state_, selector = std::move(selector)] { selector(); });
    return true;
}

std::vector<QWidget*> FxHostInstance::openInspector() {
    std::vector<QWidget*> views;
    // Iterates over a copy of the parameter list, so no lock is held while the plug-in builds its
    // views.
    for (const HostParameterInfo& info : parameters()) {
        if (QWidget* view = customView(info.parameterID)) views.push_back(view);
    }
    return views;
}

QWidget* FxHostInstance::customView(std::uint32_t parameterID) {
    auto* viewHost = dynamic_cast<FxCustomParameterViewHost_v2*>(state_->plugIn.get());
    const std::optional<HostParameterInfo> info = parameter(parameterID);
    // Only the custom view bit counts here. Flags of 66, which is 64 for the custom view plus 2
    // for hidden, still get a view.
    if (viewHost == nullptr || !info || (info->flags & kFxParameterFlag_CUSTOM_UI) == 0) return nullptr;
    return viewHost->createViewForParameterID(parameterID);
}

// Opens the single edit an instance can have at a time; a second call answers false until endEdit.
// Push buttons, custom parameters and parameters without a value at the current time are refused.
bool FxHostInstance::beginEdit(std::uint32_t parameterID) {
    const CMTime time = state_->host.currentTime();
    std::lock_guard<std::mutex> guard(state_->lock);
    const HostParameter* parameter = state_->find(parameterID);
    if (state_->openEdit || parameter == nullptr) return false;
    const HostParameterKind kind = parameter->info().kind;
    if (kind == HostParameterKind::PushButton || kind == HostParameterKind::Custom) return false;
    const std::optional<HostValue> before = parameter->valueAt(time);
    if (!before) return false;
    const std::string& name = parameter->info().name;
    state_->openEdit = HostUndoStep{name.empty() ? "parameter " + std::to_string(parameterID) : name, {}};
    // Before and after start out equal, so an edit that is closed without a write changes nothing
    // and pushStep drops it.
    state_->openEdit->add(parameterID, time, *before, *before);
    // Counted before the event is recorded, so the start event already includes this group.
    // endEdit counts down before recording, so with no other group open the two events carry 1 and
    // 0.
    ++state_->openUndoGroups;
    state_->record(HostEvent::Kind::UndoGroupStarted, parameterID, state_->openEdit->name);
    return true;
}

// Inside an open edit this adds to it; otherwise it opens and closes an edit of its own, making a
// step for the single value.
bool FxHostInstance::edit(std::uint32_t parameterID, HostValue value) {
    const bool ownEdit = [&] {
        std::lock_guard<std::mutex> guard(state_->lock);
        return !state_->openEdit;
    }();
    if (ownEdit && !beginEdit(parameterID)) return false;
    CMTime time;
    {
        std::lock_guard<std::mutex> guard(state_->lock);
        const bool ours = state_->openEdit && state_->openEdit->writes.front().parameterID == parameterID;
        if (!ours) return false;  // another parameter's edit is under way
        // Every write of an edit goes to the time at which it began, even if the host's current
        // time moves during a drag, so before and after belong to the same moment.
        time = state_->openEdit->writes.front().time;
    }
    const bool written = HostInstanceState::write(state_, parameterID, std::move(value), time, nullptr,
                                                  HostInstanceState::Writer::Inspector);
    if (ownEdit) endEdit();
    return written;
}

void FxHostInstance::endEdit() {
    {
        std::lock_guard<std::mutex> guard(state_->lock);
        if (!state_->openEdit) return;
        --state_->openUndoGroups;
        state_->record(HostEvent::Kind::UndoGroupEnded, state_->openEdit->writes.front().parameterID);
        state_->pushStep(std::move(*state_->openEdit));
        state_->openEdit.reset();
    }
    // Called after the lock is released, and also when the step was dropped for changing nothing.
    HostInstanceState::notifyHistory(*state_);
}

namespace {

// Moves the last step of one list to the other, writing the value before of every parameter it
// wrote (undo, last written first) or the value after (redo), all under the instance's lock so
// that no other write comes between; the changes are told and delivered afterwards.
bool ReplayStep(const std::shared_ptr<HostInstanceState>& state, bool undo) {
    std::vector<std::pair<std::uint32_t, CMTime>> changes;
    {
        std::lock_guard<std::mutex> guard(state->lock);
        std::vector<HostUndoStep>& from = undo ? state->undoSteps : state->redoSteps;
        // Checked under the same lock that moves the step, so no edit can open between the check
        // and the replay.
        if (state->historyBusy() || from.empty()) return false;
        HostUndoStep step = std::move(from.back());
        from.pop_back();
        state->record(undo ? HostEvent::Kind::EditUndone : HostEvent::Kind::EditRedone, step.writes.front().parameterID,
                      step.name);
        const auto replay = [&](const HostUndoWrite& w) {
            HostParameter* parameter = state->find(w.parameterID);
            bool changed = false;
            // A parameter that is gone or refuses the value is skipped, and the remaining writes
            // of the step still go through.
            if (parameter == nullptr || !parameter->write(w.time, undo ? w.before : w.after, &changed)) return;
            state->record(HostEvent::Kind::ParameterWritten, w.parameterID);
            if (changed) changes.emplace_back(w.parameterID, w.time);
        };
        // Undo runs backwards so that the plug-in's answers are taken back before the change that
        // caused them. For writes A then B, undo restores B then A, and redo writes A then B.
        if (undo)
            std::for_each(step.writes.rbegin(), step.writes.rend(), replay);
        else
            std::for_each(step.writes.begin(), step.writes.end(), replay);
        (undo ? state->redoSteps : state->undoSteps).push_back(std::move(step));
    }
    // Delivered only once the whole step is in place, so observers never see a half replayed step.
    for (const auto& [parameterID, time] : changes) HostInstanceState::deliverChange(state, parameterID, time);
    HostInstanceState::notifyHistory(*state);
    return true;
}

}  // namespace

bool FxHostInstance::undo() { return ReplayStep(state_, true); }

bool FxHostInstance::redo() { return ReplayStep(state_, false); }

bool FxHostInstance::canUndo() const {
    std::lock_guard<std::mutex> guard(state_->lock);
    return !state_->historyBusy() && !state_->undoSteps.empty();
}

bool FxHostInstance::canRedo() const {
    std::lock_guard<std::mutex> guard(state_->lock);
    return !state_->historyBusy() && !state_->redoSteps.empty();
}

void FxHostInstance::forgetHistory() {
    {
        std::lock_guard<std::mutex> guard(state_->lock);
        state_->undoSteps.clear();
        state_->redoSteps.clear();
    }
    HostInstanceState::notifyHistory(*state_);
}

std::vector<std::string> FxHostInstance::undoNames() const {
    std::lock_guard<std::mutex> guard(state_->lock);
    std::vector<std::string> names;
    for (const HostUndoStep& step : state_->undoSteps) names.push_back(step.name);
    return names;
}

int FxHostInstance::addHistoryObserver(std::function<void()> observer) {
    std::lock_guard<std::mutex> guard(state_->observersLock);
    // One counter numbers all three kinds of observer, so an id is unique across the maps and
    // removeValueObserver can erase it from each without touching another observer.
    const int observerID = state_->nextObserver++;
    state_->historyObservers.emplace(observerID, std::move(observer));
    return observerID;
}

int FxHostInstance::addValueObserver(std::function<void(std::uint32_t)> observer) {
    std::lock_guard<std::mutex> guard(state_->observersLock);
    const int observerID = state_->nextObserver++;
    state_->observers.emplace(observerID, std::move(observer));
    return observerID;
}

int FxHostInstance::addDeliveryObserver(std::function<void(std::uint32_t)> observer) {
    std::lock_guard<std::mutex> guard(state_->observersLock);
    const int observerID = state_->nextObserver++;
    state_->deliveryObservers.emplace(observerID, std::move(observer));
    return observerID;
}

void FxHostInstance::removeValueObserver(int observerID) {
    std::lock_guard<std::mutex> guard(state_->observersLock);
    state_->observers.erase(observerID);
    state_->historyObservers.erase(observerID);
    state_->deliveryObservers.erase(observerID);
}

std::size_t FxHostInstance::observerCount() const {
    std::lock_guard<std::mutex> guard(state_->observersLock);
    return state_->observers.size() + state_->historyObservers.size();
}

std::vector<HostEvent> FxHostInstance::events() const {
    std::lock_guard<std::mutex> guard(state_->lock);
    return state_->events;
}

void FxHostInstance::clearEvents() {
    std::lock_guard<std::mutex> guard(state_->lock);
    state_->events.clear();
}
