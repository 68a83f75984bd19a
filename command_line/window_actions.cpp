#include "command_line/window_actions.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

#include "platform/host/fx_host.h"
#include "platform/host/host_command_line.h"
#include "platform/host/host_inspector.h"
#include "platform/ui/main_queue.h"
#include "state_record/value_holders/fx_curve.h"
#include "window/popup_view.h"

// The toolkit's own entry for a key press from the window system: the shortcut map first (the
// shortcut-override event to the receiver, then the shortcuts), as the window system's key
// delivery does. Exported by the toolkit's GUI library (its test library presses keys with it).
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text = QString(), bool autorep = false, ushort count = 1);

namespace {

constexpr int kDragSteps = 6;            // mouse moves between two given points of a drag
constexpr int kActivationWaitMs = 5000;  // longest wait for the window system to activate a window

std::optional<QPointF> ParsePoint(std::string_view text) {
    const std::string whole(text);
    double x = 0, y = 0;
    char rest = 0;
    if (std::sscanf(whole.c_str(), "%lf,%lf%c", &x, &y, &rest) != 2) return std::nullopt;
    return QPointF(x, y);
}

std::string ValueText(const HostValue& value) {
    if (const int* number = std::get_if<int>(&value)) return std::to_string(*number);
    if (const bool* on = std::get_if<bool>(&value)) return *on ? "on" : "off";
    char text[64];
    if (const double* number = std::get_if<double>(&value)) {
        std::snprintf(text, sizeof text, "%.9g", *number);
        return text;
    }
    const SplineCurveInfo curve = FxCurve::CurveOf(std::get<HostCustomValue>(value).decoded.get());
    std::string points;
    for (int i = 0; i < 10; ++i) {
        std::snprintf(text, sizeof text, "%s%.6g,%.6g", i == 0 ? "" : " ", curve.x[i], curve.y[i]);
        points += text;
    }
    return points;
}

// Lets the host deliver every change it queued, the plug-in's work on the main queue run and the
// windows repaint and render again (the viewer looks for new changes every 0.1 s).
void Settle(FxHostInstance& instance) {
    for (int round = 0; round < 3; ++round) {
        instance.host().drain();
        ui::drainMainQueue();
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 300) {
        ui::drainMainQueue();
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

void SendMouse(QWidget* target, QEvent::Type type, const QPointF& at, Qt::MouseButtons buttons) {
    const QPointF global = target->mapToGlobal(at);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, at, global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

bool Drag(const std::vector<QPointF>& points, PopupView& content, std::string* message) {
    QWidget* target = content.childAt(points.front().toPoint());
    if (target == nullptr) {
        *message = "nothing under the pointer at " + std::to_string(points.front().x()) + "," +
                   std::to_string(points.front().y());
        return false;
    }
    const auto local = [&](const QPointF& p) { return QPointF(target->mapFrom(&content, p.toPoint())); };
    SendMouse(target, QEvent::MouseButtonPress, local(points.front()), Qt::LeftButton);
    for (std::size_t i = 1; i < points.size(); ++i) {
        for (int step = 1; step <= kDragSteps; ++step) {
            const double t = double(step) / kDragSteps;
            SendMouse(target, QEvent::MouseMove, local(points[i - 1] + (points[i] - points[i - 1]) * t),
                      Qt::LeftButton);
            QApplication::processEvents();
        }
    }
    SendMouse(target, QEvent::MouseButtonRelease, local(points.back()), Qt::NoButton);
    return true;
}

// Raises the window and waits until the window system says it is active: a window system answers
// an activation in its own time, and until then a key press would reach no active window, so no
// shortcut would take it.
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
    QWidget* focus = QApplication::focusWidget();
    QWidget* receiver = focus != nullptr && focus->window() == &window ? focus : &window;
    const int key = keys[0].key();
    const Qt::KeyboardModifiers modifiers = keys[0].keyboardModifiers();
    if (qt_sendShortcutOverrideEvent(receiver, 0, key, modifiers)) return;
    QKeyEvent press(QEvent::KeyPress, key, modifiers), release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(receiver, &press);
    QApplication::sendEvent(receiver, &release);
}

}  // namespace

void OpenEverySection(PopupView& content) {
    for (int i = 0; i < PopupView::sectionCount; ++i) {
        const auto section = static_cast<PopupView::Section>(i);
        if (!content.isOpen(section)) content.toggle(section);
    }
}

QImage BothWindowsPicture(const QPixmap& viewer, const QPixmap& control) {
    QImage both(viewer.width() + control.width(), std::max(viewer.height(), control.height()), QImage::Format_RGB32);
    both.fill(Qt::black);
    QPainter painter(&both);
    painter.drawPixmap(0, 0, viewer);
    painter.drawPixmap(viewer.width(), 0, control);
    painter.end();
    return both;
}

std::optional<WindowAction> ParseWindowAction(std::string_view text, std::string* message) {
    const std::size_t colon = text.find(':');
    const std::string_view verb = text.substr(0, colon);
    const std::string_view rest = colon == std::string_view::npos ? std::string_view() : text.substr(colon + 1);
    WindowAction action;
    const auto fail = [&](const std::string& why) {
        std::string quoted = "\"";
        quoted.append(text).append("\": ").append(why);
        *message = std::move(quoted);
        return std::nullopt;
    };
    if (verb == "open-panels" && colon == std::string_view::npos) {
        action.kind = WindowAction::Kind::OpenPanels;
    } else if (verb == "leave" && colon == std::string_view::npos) {
        action.kind = WindowAction::Kind::Leave;
    } else if (verb == "history" && colon == std::string_view::npos) {
        action.kind = WindowAction::Kind::History;
    } else if (verb == "drag") {
        action.kind = WindowAction::Kind::Drag;
        std::string_view points = rest;
        while (!points.empty()) {
            const std::size_t end = points.find(':');
            const std::optional<QPointF> point = ParsePoint(points.substr(0, end));
            if (!point) return fail("a point is X,Y");
            action.points.push_back(*point);
            points = end == std::string_view::npos ? std::string_view() : points.substr(end + 1);
        }
        if (action.points.size() < 2) return fail("a drag needs two points or more");
    } else if (verb == "key") {
        action.kind = WindowAction::Kind::Key;
        const std::size_t end = rest.find(':');
        const std::string_view window = rest.substr(0, end);
        if (end == std::string_view::npos || (window != "viewer" && window != "control"))
            return fail("keys go to the viewer or the control window");
        action.controlWindow = window == "control";
        action.keys = QKeySequence::fromString(QString::fromUtf8(rest.substr(end + 1)), QKeySequence::PortableText);
        if (action.keys.isEmpty() || action.keys.count() != 1) return fail("not one key");
    } else if (verb == "click" && (rest == "undo" || rest == "redo")) {
        action.kind = WindowAction::Kind::Click;
        action.text = rest;
    } else if (verb == "print" && !rest.empty()) {
        action.kind = WindowAction::Kind::Print;
        action.text = rest;
    } else if (verb == "screenshot" && !rest.empty()) {
        action.kind = WindowAction::Kind::Screenshot;
        action.text = rest;
    } else {
        return fail("unknown action");
    }
    return action;
}

bool WaitForControlWindow(const WindowActionScene& scene) {
    QElapsedTimer timer;
    timer.start();
    while (scene.content() == nullptr && timer.elapsed() < 10000) {
        scene.instance.host().drain();
        ui::drainMainQueue();
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return scene.content() != nullptr;
}

bool PlayWindowAction(const WindowAction& action, WindowActionScene& scene, std::string* message) {
    using Kind = WindowAction::Kind;
    PopupView* content = scene.content();
    if ((action.kind == Kind::OpenPanels || action.kind == Kind::Drag || action.kind == Kind::Leave ||
         (action.kind == Kind::Key && action.controlWindow)) &&
        content == nullptr) {
        *message = "the control window is not open";
        return false;
    }
    switch (action.kind) {
        case Kind::OpenPanels: OpenEverySection(*content); break;
        case Kind::Drag:
            if (!Drag(action.points, *content, message)) return false;
            break;
        case Kind::Leave:
            // The toolkit tells each view under the pointer that it left; hover highlights go out.
            for (QWidget* view : content->findChildren<QWidget*>()) {
                QEvent left(QEvent::Leave);
                QApplication::sendEvent(view, &left);
            }
            break;
        case Kind::Key: PressKeys(action.controlWindow ? *scene.controlWindow() : scene.viewer, action.keys); break;
        case Kind::Click:
            if (auto* button = scene.inspector.findChild<QPushButton*>(QString::fromStdString(action.text)))
                button->click();  // a greyed-out button does nothing
            break;
        case Kind::Print: {
            const std::optional<HostParameterInfo> parameter = FindParameter(scene.instance, action.text, message);
            if (!parameter) return false;
            const std::optional<HostValue> value =
                scene.instance.valueAt(parameter->parameterID, scene.instance.host().currentTime());
            if (!value) {
                *message = "\"" + parameter->name + "\" has no value";
                return false;
            }
            scene.out << parameter->name << "=" << ValueText(*value) << std::endl;
            return true;
        }
        case Kind::History: {
            const auto on = [&](const char* name) {
                const auto* button = scene.inspector.findChild<QPushButton*>(name);
                return button != nullptr && button->isEnabled() ? "on" : "off";
            };
            scene.out << "history: undo " << on("undo") << ", redo " << on("redo") << std::endl;
            scene.out << "undo steps:";
            for (const std::string& name : scene.instance.undoNames()) scene.out << " [" << name << "]";
            scene.out << std::endl;
            return true;
        }
        case Kind::Screenshot: {
            QWidget* control = scene.controlWindow();
            const QImage both =
                BothWindowsPicture(scene.viewer.grab(), control != nullptr ? control->grab() : QPixmap());
            if (!both.save(QString::fromStdString(action.text))) {
                *message = "cannot save " + action.text;
                return false;
            }
            return true;
        }
    }
    Settle(scene.instance);
    return true;
}
