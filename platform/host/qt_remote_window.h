#pragma once
// The host's remote windows as Qt top-level windows: each request opens a window of the size
// asked, on the GUI thread, and replies there with a view that fills it. The windows stay open
// for the life of the application, as a host keeps an effect's window.

#include "platform/host/fx_host.h"

// A provider for FxHost::setRemoteWindowProvider. Requests may come from any thread; without a
// running QApplication the reply is an error.
FxHost::RemoteWindowProvider MakeQtRemoteWindowProvider();
