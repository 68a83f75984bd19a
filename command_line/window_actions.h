#pragma once
// What a user does in the windows of huevista window, given on its command line for tests and
// played in order once both windows are open: open every section of the control window, drag the
// mouse over it and move the pointer out of it, press a key in either window, click the
// inspector's Undo or Redo, turn the wheel over a control, type into a value field, and note what
// the windows show (a parameter's value, whether Undo and Redo can be pressed, how far each is
// scrolled, a picture of both windows) and what the program does while left alone. Each gesture
// goes through the toolkit's event delivery as a user's would.

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <QImage>
#include <QKeySequence>
#include <QPixmap>
#include <QPointF>

class FxHostInstance;
class HostInspector;
class PopupView;
class QWidget;

struct WindowAction {
    enum class Kind {
        OpenPanels,   // "open-panels": opens every section of the control window
        Drag,         // "drag:X,Y:X,Y[:X,Y...]": presses at the first point of the control window's
                      // content, moves through the others and lets go at the last
        Leave,        // "leave": the pointer leaves the control window (to the viewer, say)
        Key,          // "key:viewer|control:KEYS", e.g. "key:control:Ctrl+Z"
        Click,        // "click:undo" or "click:redo": the inspector's button
        Wheel,        // "wheel:control:X,Y:STEPS" at a point of the control window's content, or
                      // "wheel:inspector:NAME_OR_ID:PART:STEPS" over a part of a parameter's row
                      // (name, slider, box, menu, toggle, button or view): turns the wheel by STEPS
                      // notches, positive away from the user
        Type,         // "type:control:X,Y:TEXT" into the text field at a point of the control
                      // window's content, or "type:inspector:NAME_OR_ID:TEXT" into a parameter's
                      // box: clicks into it, deletes its text, types TEXT and presses Return;
                      // prints "field shows \"BEFORE\" then \"AFTER\"", what the field showed as
                      // Return was pressed and what it shows after. "edit:" instead of "type:"
                      // types the same without Return, leaving the edit unfinished
        Print,        // "print:NAME_OR_ID": prints "NAME=VALUE" of the host's value
        Values,       // "values": prints "NAME=VALUE" of every parameter the host holds a value of
        History,      // "history": prints "history: undo on|off, redo on|off" from the buttons,
                      // then "undo steps: [NAME]..." from the host, the last one undone first
        Scrolled,     // "scrolled": prints "scrolled: control Y of MAX, inspector Y of MAX", how far
                      // down each window's content is scrolled and how far it can be
        AwaitRender,  // "await-render": prints "awaiting a render" once every change so far is
                      // rendered, then waits (at most 60 s) until the viewer renders again, as
                      // when a chosen camera's missing profile arrives
        Idle,         // "idle:MS": leaves the program alone for MS milliseconds, then prints
                      // "idle: T timer wake-ups, P paints, Q queued calls, R renders": what it did
        Screenshot,   // "screenshot:PNG": both windows side by side
    };
    Kind kind = Kind::OpenPanels;
    std::vector<QPointF> points;  // Drag; Wheel and Type in the control window
    bool controlWindow = false;   // Key, Wheel, Type: in the control window, else in the viewer
    QKeySequence keys;            // Key
    std::string text;             // Click: the button; Print, Wheel, Type: the parameter; Screenshot: the file
    std::string part;             // Wheel in the inspector: the part of the row
    int number = 0;               // Wheel: the notches; Idle: the milliseconds
    QString typed;                // Type: the text typed
    bool enter = true;            // Type: Return pressed after the text
};

// One action from its text; nullopt (and message) when it cannot be read.
std::optional<WindowAction> ParseWindowAction(std::string_view text, std::string* message);

struct WindowActionScene {
    FxHostInstance& instance;
    HostInspector& inspector;
    QWidget& viewer;
    std::function<QWidget*()> controlWindow;  // nullptr until the window opens
    std::function<PopupView*()> content;      // the control window's content view
    std::function<int()> renders;             // how many times the viewer has rendered the frame
    std::ostream& out;
};

// Opens every section of the control window's content that is closed, as a user clicking each
// "Show" does.
void OpenEverySection(PopupView& content);

// Both windows side by side on black, the viewer at the left, as the screenshots show them.
QImage BothWindowsPicture(const QPixmap& viewer, const QPixmap& control);

// Lets the host deliver every change it queued, the plug-in's work on the main queue run, the
// viewer render what was delivered and both windows draw.
void SettleWindows(FxHostInstance& instance);

// Waits until the control window is open (at most 10 s); false when it never opened.
bool WaitForControlWindow(const WindowActionScene& scene);

// Plays one action, then lets the host deliver every change and the windows follow. false (and
// message) when it cannot be played: no control window, no widget under the pointer, a picture
// not saved, an unknown parameter.
bool PlayWindowAction(const WindowAction& action, WindowActionScene& scene, std::string* message);
