#pragma once
// How the start-up loads the control window without knowing the window library: the window
// library registers a factory that makes the controller from the nib "Window" and loads its view,
// together with the way work reaches its main (GUI) thread. A program without a display
// registers nothing, and the record's controller stays empty.

#include <functional>
#include <memory>

#include "global_record/popup_controller_interface.h"

struct GlobalData;

// What the factory made: the controller (nullptr when it could not be made) and whether its view
// was loaded.
struct PopupControllerLoad {
    std::shared_ptr<PopupControllerInterface> controller;
    bool viewLoaded = false;
};

// Runs on the main thread.
using PopupControllerFactory = std::function<PopupControllerLoad()>;
// Queues work to the main thread and returns at once.
using MainQueueDispatch = std::function<void(std::function<void()>)>;

// Registers the window library's factory and main queue; empty functions unregister. Call before
// the first plug-in creation.
void RegisterPopupControllerFactory(PopupControllerFactory factory, MainQueueDispatch dispatch);

// The start-up's last step: queues, without waiting, the creation of the controller on the main
// thread; the controller is stored in the record and "Loaded ui xib!" is logged once its view
// exists. Nothing happens when no window library is registered. Answers whether work was queued.
bool LoadPopupControllerOnMainQueue(GlobalData* record);
