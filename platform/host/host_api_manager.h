#pragma once
// The API manager of one instance: every host interface, bound to that instance's parameters.
// Internal to the host.

#include <memory>

#include "platform/host/pro_api_accessing.h"

struct HostInstanceState;

std::shared_ptr<PROAPIAccessing> MakeHostAPIManager(std::shared_ptr<HostInstanceState> state);
