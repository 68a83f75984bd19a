/*
 * Turns a pick kind into one program launch, and answers false without launching when the record
 * or its path is absent.
 */
#include "window/companion_picker.h"

#include "global_record/global_data.h"
#include "platform/system/launch_program.h"
#include "window/window_controller_access.h"

bool startCompanionPicker(pick_file::Kind kind) {
    const GlobalData* record = windowGlobalRecord();
    if (record == nullptr || record->companionAppPath[0] == '\0') return false;
    return LaunchProgram(record->companionAppPath, {pick_file::pickArgument(kind)});
}
