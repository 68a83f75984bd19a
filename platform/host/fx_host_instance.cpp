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
    auto* viewHost = dynamic_cast<FxCustomParameterViewHost_v2*>(state_->plugIn.get());
    std::vector<QWidget*> views;
    if (viewHost == nullptr) return views;
    for (const HostParameterInfo& info : parameters()) {
        if ((info.flags & kFxParameterFlag_CUSTOM_UI) == 0) continue;
        if (QWidget* view = viewHost->createViewForParameterID(info.parameterID)) views.push_back(view);
    }
    return views;
}

std::vector<HostEvent> FxHostInstance::events() const {
    std::lock_guard<std::mutex> guard(state_->lock);
    return state_->events;
}

void FxHostInstance::clearEvents() {
    std::lock_guard<std::mutex> guard(state_->lock);
    state_->events.clear();
}
