/*
 * Counts renders per GPU under one mutex, making a constructor wait while its GPU is full and
 * waking waiters on destruction.
 */
#include "platform/host/device_render_slots.h"

#include <condition_variable>
#include <map>
#include <mutex>

namespace {

struct Slots {
    std::mutex mutex;
    std::condition_variable freed;
    std::map<std::uint64_t, unsigned> inFlight;
};

Slots& slots() {
    static Slots* const instance = new Slots();  // kept until exit: renders may end during teardown
    return *instance;
}

}  // namespace

DeviceRenderSlot::DeviceRenderSlot(std::uint64_t registryID) : registryID_(registryID) {
    Slots& s = slots();
    std::unique_lock lock(s.mutex);
    // A GPU seen for the first time gets a count of 0 here.
    s.freed.wait(lock, [&] { return s.inFlight[registryID] < kRendersPerDevice; });
    ++s.inFlight[registryID];
}

DeviceRenderSlot::~DeviceRenderSlot() {
    Slots& s = slots();
    {
        std::lock_guard lock(s.mutex);
        --s.inFlight[registryID_];
    }
    // Waiters for all GPUs share this condition, so waking just one might pick the wrong GPU's.
    s.freed.notify_all();
}

unsigned DeviceRendersInFlight(std::uint64_t registryID) {
    Slots& s = slots();
    std::lock_guard lock(s.mutex);
    const auto it = s.inFlight.find(registryID);
    return it == s.inFlight.end() ? 0 : it->second;
}
