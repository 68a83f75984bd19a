/*
 * Creates effect instances and holds the settings they share: simulated failures, the current time
 * and the window provider. The sets, the time and the provider are guarded by one mutex, while the
 * simple flags are atomics. Refused window requests are answered through the service queue, which
 * is drained before the host goes away.
 */
#include "platform/host/fx_host.h"

#include <utility>

#include "platform/host/host_api_manager.h"
#include "platform/host/host_instance_state.h"

FxHost::FxHost(PlugInFactory factory, FxHostOptions options)
    : factory_(std::move(factory)),
      serviceQueue_(std::make_unique<HostServiceQueue>(options.serviceThreads)),
      currentTime_(CMTimeMake(0, 24)) {}

// Members declared after the queue are destroyed before it, so queued work has to finish here,
// while they still exist.
FxHost::~FxHost() { serviceQueue_->drain(); }

std::shared_ptr<FxHostInstance> FxHost::newInstance(FxError* error) {
    auto state = std::make_shared<HostInstanceState>(*this);
    // The instance comes first because the factory needs its API manager. If the factory is empty
    // or fails, both are dropped on return.
    auto instance = std::make_shared<FxHostInstance>(state);
    state->plugIn = factory_ ? factory_(instance->apiManager()) : nullptr;
    if (!state->plugIn) {
        if (error != nullptr) {
            *error = FxError{FxHostErrorDomain, 1, "The effect could not be created.", {}};
        }
        return nullptr;
    }
    return instance;
}

std::shared_ptr<FxHostInstance> FxHost::createInstance(FxError* error) {
    std::shared_ptr<FxHostInstance> instance = newInstance(error);
    // When adding parameters fails, the only reference held here goes and the half-made instance
    // with it.
    if (!instance || !instance->addParameters(error)) return nullptr;
    return instance;
}

void FxHost::drain() { serviceQueue_->drain(); }

void FxHost::setAPIMissing(FxProtocol protocol, bool missing) {
    std::lock_guard<std::mutex> guard(lock_);
    if (missing) {
        missingAPIs_.insert(protocol);
    } else {
        missingAPIs_.erase(protocol);
    }
}

bool FxHost::isAPIMissing(FxProtocol protocol) const {
    std::lock_guard<std::mutex> guard(lock_);
    return missingAPIs_.contains(protocol);
}

void FxHost::failParameterCreation(std::uint32_t parameterID) {
    std::lock_guard<std::mutex> guard(lock_);
    // Ids are only ever added, so a failure set up here lasts as long as the host.
    failingCreations_.insert(parameterID);
}

bool FxHost::failsParameterCreation(std::uint32_t parameterID) const {
    std::lock_guard<std::mutex> guard(lock_);
    return failingCreations_.contains(parameterID);
}

void FxHost::failParameterRead(std::uint32_t parameterID) {
    std::lock_guard<std::mutex> guard(lock_);
    failingReads_.insert(parameterID);
}

bool FxHost::failsParameterRead(std::uint32_t parameterID) const {
    std::lock_guard<std::mutex> guard(lock_);
    return failingReads_.contains(parameterID);
}

void FxHost::readCustomValueAsNil(std::uint32_t parameterID) {
    std::lock_guard<std::mutex> guard(lock_);
    nilCustomValues_.insert(parameterID);
}

bool FxHost::readsCustomValueAsNil(std::uint32_t parameterID) const {
    std::lock_guard<std::mutex> guard(lock_);
    return nilCustomValues_.contains(parameterID);
}

void FxHost::setRemoteWindowProvider(RemoteWindowProvider provider) {
    std::lock_guard<std::mutex> guard(lock_);
    remoteWindowProvider_ = std::move(provider);
}

void FxHost::setCurrentTime(CMTime time) {
    std::lock_guard<std::mutex> guard(lock_);
    currentTime_ = time;
}

CMTime FxHost::currentTime() const {
    std::lock_guard<std::mutex> guard(lock_);
    return currentTime_;
}

void FxHost::openRemoteWindow(FxSize size, FxRemoteWindowAPI_v2::Reply reply) {
    // Copied under the lock but called after it is released, so a provider may call back into the
    // host, for example currentTime, without deadlocking on the mutex.
    RemoteWindowProvider provider;
    {
        std::lock_guard<std::mutex> guard(lock_);
        provider = remoteWindowProvider_;
    }
    // Refusal wins over a missing provider when both apply.
    if (refuseRemoteWindows_ || !provider) {
        const char* why =
            refuseRemoteWindows_ ? "The host refused the remote window." : "The host has no window system.";
        // The reply runs as a queued job, and the error it receives lives only during that call.
        // Capturing why as a bare pointer works because it points to a string literal.
        serviceQueue_->async([reply = std::move(reply), why] {
            const FxError error{FxHostErrorDomain, 2, why, {}};
            reply(nullptr, &error);
        });
        return;
    }
    provider(size, std::move(reply));
}
