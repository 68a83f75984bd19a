#pragma once
// The renders a host has in flight on each GPU. A GPU takes as many renders at once as it has
// command queues for them; the host hands it no more, so that its own threads never have a tile
// turned away for want of a queue. The bound holds across every frame the process renders.

#include <cstdint>

// Command queues the effect keeps per GPU, hence renders a GPU takes at once.
inline constexpr unsigned kRendersPerDevice = 5;

// Holds one render slot of a GPU from construction, waiting while all of them are taken, until
// destruction.
class DeviceRenderSlot {
public:
    explicit DeviceRenderSlot(std::uint64_t registryID);
    ~DeviceRenderSlot();
    DeviceRenderSlot(const DeviceRenderSlot&) = delete;
    DeviceRenderSlot& operator=(const DeviceRenderSlot&) = delete;

private:
    std::uint64_t registryID_;
};

// Slots of that GPU taken now (for tests).
unsigned DeviceRendersInFlight(std::uint64_t registryID);
