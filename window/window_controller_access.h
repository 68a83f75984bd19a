#pragma once
// The window controller as the views reach it: through the global record. The views open and
// close the named undo group of a drag there; everything else they report to their panel.

#include <memory>

class PopupControllerInterface;
struct GlobalData;

// The global record, or nullptr when the process has none.
GlobalData* windowGlobalRecord();

// The controller kept in the global record, or nullptr before the window is loaded.
std::shared_ptr<PopupControllerInterface> windowController();

// Opens or closes a named undo group on the controller; nothing when there is none.
void startWindowUndoGroup(const char* name);
void endWindowUndoGroup(const char* name);
