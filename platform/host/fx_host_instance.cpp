#include "platform/host/fx_host.h"

#include <utility>

#include "platform/host/fx_parameter_apis.h"
#include "platform/host/host_api_manager.h"
#include "platform/host/host_instance_state.h"

HostParameter* HostInstanceState::find(std::uint32_t parameterID) const {
    for (const auto& parameter : parameters) {
        if (parameter->info().parameterID == parameterID) return parameter.get();
    }
    return nullptr;
}

void HostInstanceState::record(HostEvent::Kind kind, std::uint32_t parameterID, std::string text) {
    events.push_back(HostEvent{kind, parameterID, std::move(text), openActions, openUndoGroups});
}

bool HostInstanceState::write(const std::shared_ptr<HostInstanceState>& state, std::uint32_t parameterID,
                              HostValue value, CMTime time, std::optional<HostValue>* stored) {
    bool changed = false;
    {
        std::lock_guard<std::mutex> guard(state->lock);
        HostParameter* parameter = state->find(parameterID);
        if (parameter == nullptr || !parameter->write(time, std::move(value), &changed)) return false;
        state->record(HostEvent::Kind::ParameterWritten, parameterID);
        if (stored != nullptr) *stored = parameter->valueAt(time);
    }
    if (changed) {
        {
            std::lock_guard<std::mutex> guard(state->observersLock);
            for (const auto& [observerID, observer] : state->observers) observer(parameterID);
        }
        deliverChange(state, parameterID, time);
    }
    return true;
}

void HostInstanceState::deliverChange(const std::shared_ptr<HostInstanceState>& state,
                                      std::uint32_t parameterID, CMTime time) {
    state->host.serviceQueue().async([state, parameterID, time] {
        FxError error;
        const bool ok = state->plugIn->parameterChanged(parameterID, time, &error);
        std::lock_guard<std::mutex> guard(state->lock);
        state->record(ok ? HostEvent::Kind::ChangeDelivered : HostEvent::Kind::ChangeFailed, parameterID,
                      ok ? std::string() : error.text());
    });
}

FxHostInstance::FxHostInstance(std::shared_ptr<HostInstanceState> state)
    : state_(std::move(state)), apiManager_(MakeHostAPIManager(state_)) {}

FxHostInstance::~FxHostInstance() = default;

std::shared_ptr<FxEffect> FxHostInstance::plugIn() const {
    return state_->plugIn;
}

std::shared_ptr<PROAPIAccessing> FxHostInstance::apiManager() const {
    return apiManager_;
}

FxHost& FxHostInstance::host() const {
    return state_->host;
}

bool FxHostInstance::addParameters(FxError* error) {
    FxProperties properties;
    if (!state_->plugIn->properties(&properties, error)) return false;
    properties_ = std::move(properties);
    return state_->plugIn->addParametersWithError(error);
}

const FxProperties& FxHostInstance::properties() const {
    return properties_;
}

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
    for (const HostParameterInfo& info : parameters()) {
        if (QWidget* view = customView(info.parameterID)) views.push_back(view);
    }
    return views;
}

QWidget* FxHostInstance::customView(std::uint32_t parameterID) {
    auto* viewHost = dynamic_cast<FxCustomParameterViewHost_v2*>(state_->plugIn.get());
    const std::optional<HostParameterInfo> info = parameter(parameterID);
    if (viewHost == nullptr || !info || (info->flags & kFxParameterFlag_CUSTOM_UI) == 0) return nullptr;
    return viewHost->createViewForParameterID(parameterID);
}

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
    state_->openEdit =
        HostUndoStep{name.empty() ? "parameter " + std::to_string(parameterID) : name, parameterID, time, *before, *before};
    ++state_->openUndoGroups;
    state_->record(HostEvent::Kind::UndoGroupStarted, parameterID, state_->openEdit->name);
    return true;
}

bool FxHostInstance::edit(std::uint32_t parameterID, HostValue value) {
    const bool ownEdit = [&] {
        std::lock_guard<std::mutex> guard(state_->lock);
        return !state_->openEdit;
    }();
    if (ownEdit && !beginEdit(parameterID)) return false;
    CMTime time;
    {
        std::lock_guard<std::mutex> guard(state_->lock);
        const bool ours = state_->openEdit && state_->openEdit->parameterID == parameterID;
        if (!ours) return false;  // another parameter's edit is under way
        time = state_->openEdit->time;
    }
    std::optional<HostValue> stored;
    const bool written = HostInstanceState::write(state_, parameterID, std::move(value), time, &stored);
    if (written && stored) {
        std::lock_guard<std::mutex> guard(state_->lock);
        if (state_->openEdit) state_->openEdit->after = *stored;
    }
    if (ownEdit) endEdit();
    return written;
}

void FxHostInstance::endEdit() {
    std::lock_guard<std::mutex> guard(state_->lock);
    if (!state_->openEdit) return;
    --state_->openUndoGroups;
    state_->record(HostEvent::Kind::UndoGroupEnded, state_->openEdit->parameterID);
    if (!HostParameter::sameValue(state_->openEdit->before, state_->openEdit->after)) {
        state_->undoSteps.push_back(std::move(*state_->openEdit));
        state_->redoSteps.clear();
    }
    state_->openEdit.reset();
}

namespace {

// Moves the last step of `from` to `to`, writing its value before (undo) or after (redo).
bool ReplayStep(const std::shared_ptr<HostInstanceState>& state, bool undo) {
    HostUndoStep step;
    {
        std::lock_guard<std::mutex> guard(state->lock);
        std::vector<HostUndoStep>& from = undo ? state->undoSteps : state->redoSteps;
        if (state->openEdit || from.empty()) return false;
        step = std::move(from.back());
        from.pop_back();
        state->record(undo ? HostEvent::Kind::EditUndone : HostEvent::Kind::EditRedone, step.parameterID, step.name);
    }
    HostInstanceState::write(state, step.parameterID, undo ? step.before : step.after, step.time);
    std::lock_guard<std::mutex> guard(state->lock);
    (undo ? state->redoSteps : state->undoSteps).push_back(std::move(step));
    return true;
}

}  // namespace

bool FxHostInstance::undo() {
    return ReplayStep(state_, true);
}

bool FxHostInstance::redo() {
    return ReplayStep(state_, false);
}

bool FxHostInstance::canUndo() const {
    std::lock_guard<std::mutex> guard(state_->lock);
    return !state_->openEdit && !state_->undoSteps.empty();
}

bool FxHostInstance::canRedo() const {
    std::lock_guard<std::mutex> guard(state_->lock);
    return !state_->openEdit && !state_->redoSteps.empty();
}

int FxHostInstance::addValueObserver(std::function<void(std::uint32_t)> observer) {
    std::lock_guard<std::mutex> guard(state_->observersLock);
    const int observerID = state_->nextObserver++;
    state_->observers.emplace(observerID, std::move(observer));
    return observerID;
}

void FxHostInstance::removeValueObserver(int observerID) {
    std::lock_guard<std::mutex> guard(state_->observersLock);
    state_->observers.erase(observerID);
}

std::vector<HostEvent> FxHostInstance::events() const {
    std::lock_guard<std::mutex> guard(state_->lock);
    return state_->events;
}

void FxHostInstance::clearEvents() {
    std::lock_guard<std::mutex> guard(state_->lock);
    state_->events.clear();
}
