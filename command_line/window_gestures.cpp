#include "command_line/window_gestures.h"

#include <QtTest/qtestspontaneevent.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

// The toolkit's own entry for a key press from the window system: the shortcut map first (the
// shortcut-override event to the receiver, then the shortcuts), as the window system's key
// delivery does. Exported by the toolkit's GUI library (its test library presses keys with it).
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text = QString(), bool autorep = false, ushort count = 1);

namespace {

constexpr int kActivationWaitMs = 5000;  // longest wait for the window system to activate a window
constexpr int kWheelNotch = 120;         // the angle of one notch of a mouse wheel, in eighths of a degree

// Delivers an event as the window system's input: marked spontaneous, so that the toolkit treats it
// as a user's (a wheel goes on to the parents, a press gives focus), the way its test library does.
void DeliverAsInput(QWidget& receiver, QEvent& event) {
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(&receiver, &event);
}

// The widget a key press goes to in the window: the one with focus, else the window.
QWidget& KeyReceiver(QWidget& window) {
    QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && focus->window() == &window ? *focus : window;
}

// One key as the window system sends it: the shortcut map first, then the press and release.
void SendKey(QWidget& window, int key, Qt::KeyboardModifiers modifiers, const QString& text = QString()) {
    QWidget& receiver = KeyReceiver(window);
    if (qt_sendShortcutOverrideEvent(&receiver, 0, key, modifiers, text)) return;
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text), release(QEvent::KeyRelease, key, modifiers, text);
    DeliverAsInput(receiver, press);
    DeliverAsInput(KeyReceiver(window), release);
}

}  // namespace

void ActivateAndWait(QWidget& window) {
    window.activateWindow();
    QElapsedTimer timer;
    timer.start();
    do {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        if (QApplication::activeWindow() == &window) return;
    } while (timer.elapsed() < kActivationWaitMs);
}

void PressKeys(QWidget& window, const QKeySequence& keys) {
    ActivateAndWait(window);
    SendKey(window, keys[0].key(), keys[0].keyboardModifiers());
}

void TurnWheel(QWidget& widget, const QPointF& at, int steps) {
    QWheelEvent wheel(at, widget.mapToGlobal(at), QPoint(), QPoint(0, steps * kWheelNotch), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    DeliverAsInput(widget, wheel);
}

void TypeIntoField(QWidget& field, const QString& text) {
    QWidget& window = *field.window();
    ActivateAndWait(window);
    const QPointF middle(field.width() / 2.0, field.height() / 2.0);
    QWidget* target = field.childAt(middle.toPoint());  // a spin box's text
    if (target == nullptr) target = &field;
    const QPointF at = target->mapFrom(&field, middle);
    const QPointF global = target->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    DeliverAsInput(*target, press);
    DeliverAsInput(*target, release);
    SendKey(window, Qt::Key_A, Qt::ControlModifier);  // select all
    SendKey(window, Qt::Key_Backspace, Qt::NoModifier);
    for (const QChar c : text) SendKey(window, c.toUpper().unicode(), Qt::NoModifier, QString(c));  // ASCII keys
}
