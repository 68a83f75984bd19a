#pragma once
// What the host records of an instance's actions, undo groups, writes, change deliveries and
// undone or redone edits, in the order they happened, so tests can check that edits were grouped
// as the user sees them.

#include <cstdint>
#include <string>

struct HostEvent {
    enum class Kind {
        ActionStarted,
        ActionEnded,
        ParameterWritten,  // a write through the setting interface that the host accepted
        UndoGroupStarted,
        UndoGroupRefused,
        UndoGroupEnded,
        ChangeDelivered,  // parameterChanged answered true
        ChangeFailed,     // parameterChanged answered false; text holds the error's text
        EditUndone,       // the host undid a step of its undo history; text holds the step's name
        EditRedone,       // the host redid one
    };
    Kind kind;
    std::uint32_t parameterID = 0;
    std::string text;        // undo group name or error text
    int openActions = 0;     // actions open when it happened (writes: 0 means outside any action)
    int openUndoGroups = 0;  // undo groups open when it happened
};
