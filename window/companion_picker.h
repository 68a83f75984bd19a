#pragma once
// Starts the companion colour picker for a pick kind: the program at the global record's
// companionAppPath, run directly (no shell, so nothing in the path can change what runs) with
// "-source" or "-target", without waiting for it.

#include "window/geometry/pick_file.h"

// False when there is no program path or the program could not be started.
bool startCompanionPicker(pick_file::Kind kind);
