#pragma once
// The modifier flags of a key event as AppKit numbers them: caps lock 0x10000, shift 0x20000,
// control 0x40000, option 0x80000, command 0x100000. The toolkit reports no caps-lock state with
// its modifiers, so the process keeps it: every Caps Lock press seen by the application toggles it,
// and under X11 each other key event's own state sets it.

class QKeyEvent;

namespace ui {

constexpr unsigned long alphaShiftKeyMask = 0x10000;
constexpr unsigned long shiftKeyMask = 0x20000;
constexpr unsigned long controlKeyMask = 0x40000;
constexpr unsigned long alternateKeyMask = 0x80000;
constexpr unsigned long commandKeyMask = 0x100000;

// Starts watching the application's key events for the caps-lock state (once; needs the
// application object). Views that read modifier flags call it when they are made.
void watchCapsLock();

// Whether caps lock is on, as far as the key events seen so far tell.
bool capsLockOn();

// The flags held once the event has happened (a Shift release holds no shift).
unsigned long modifierFlags(const QKeyEvent& event);

}  // namespace ui
