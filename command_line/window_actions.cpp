/*
 * Turns a line of text such as "drag:10,10:40,10" into an action and plays it on the viewer, the
 * control window or the inspector, as a user's hand would, or writes a report of their state.
 * ParseWindowAction checks the text without touching a window; PlayWindowAction then finds the
 * widget, sends it events and writes reports to the scene's stream. Actions on the control window
 * need its content to be there, which WaitForControlWindow waits for. Gestures end with
 * SettleWindows, so that the next action meets windows that have finished reacting.
 */
#include "command_line/window_actions.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "command_line/idle_counter.h"
#include "command_line/window_gestures.h"
#include "platform/host/fx_host.h"
#include "platform/host/host_command_line.h"
#include "platform/host/host_inspector.h"
#include "platform/ui/main_queue.h"
#include "state_record/value_holders/fx_curve.h"
#include "window/popup_view.h"

namespace {

// Several small moves stand in for a hand's path, so a widget that follows the pointer gets
// positions in between and not one jump.
constexpr int kDragSteps = 6;           // mouse moves between two given points of a drag
constexpr int kAwaitRenderMs = 60000;   // the longest wait for a render
constexpr int kMostSettleRounds = 100;  // a backstop against events that never stop coming

// The trailing %c catches leftovers: "3,4" fills two fields and passes, "3,4x" fills three and is
// refused, as is "3". The copy into a string is needed because sscanf wants a terminating null,
// which a string_view may lack.
std::optional<QPointF> ParsePoint(std::string_view text) {
    const std::string whole(text);
    double x = 0, y = 0;
    char rest = 0;
    if (std::sscanf(whole.c_str(), "%lf,%lf%c", &x, &y, &rest) != 2) return std::nullopt;
    return QPointF(x, y);
}

// A whole number from low to high, the whole text.
std::optional<int> ParseWhole(std::string_view text, int low, int high) {
    const std::string whole(text);
    int number = 0;
    char rest = 0;
    // Exactly one field must be filled, so "5" passes, while "5x" fills two and an empty text
    // fills none.
    if (std::sscanf(whole.c_str(), "%d%c", &number, &rest) != 1 || number < low || number > high) return std::nullopt;
    return number;
}

// RowPart has a branch for each of these words but "button", which is its fallback: a word added
// here without a branch there would find a push button.
constexpr std::string_view kRowParts[] = {"name", "slider", "box", "menu", "toggle", "button", "view"};

bool IsRowPart(std::string_view part) {
    return std::find(std::begin(kRowParts), std::end(kRowParts), part) != std::end(kRowParts);
}

// Numbers are written with up to nine significant digits, without trailing zeros: 0.5 gives "0.5".
// A custom value is spelled out only when it is a curve.
std::string ValueText(const HostValue& value) {
    if (const int* number = std::get_if<int>(&value)) return std::to_string(*number);
    if (const bool* on = std::get_if<bool>(&value)) return *on ? "on" : "off";
    char text[64];
    if (const double* number = std::get_if<double>(&value)) {
        std::snprintf(text, sizeof text, "%.9g", *number);
        return text;
    }
    const FxCustomParameterValue* custom = std::get<HostCustomValue>(value).decoded.get();
    // A custom value with nothing decoded also ends here, since dynamic_cast of a null pointer
    // gives null.
    if (dynamic_cast<const FxCurve*>(custom) == nullptr) return "(not shown)";
    const SplineCurveInfo curve = FxCurve::CurveOf(custom);
    std::string points;
    // A curve is written as ten "x,y" pairs with a space between them.
    for (int i = 0; i < 10; ++i) {
        std::snprintf(text, sizeof text, "%s%.6g,%.6g", i == 0 ? "" : " ", curve.x[i], curve.y[i]);
        points += text;
    }
    return points;
}

// `at` is in the target's own coordinates. sendEvent delivers at once, so the widget has handled
// the event when this returns.
void SendMouse(QWidget* target, QEvent::Type type, const QPointF& at, Qt::MouseButtons buttons) {
    const QPointF global = target->mapToGlobal(at);
    // Qt tells the button that caused an event from the buttons held during it: a move is caused
    // by none, though the left one stays down in `buttons`.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, at, global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// The points are in the content's coordinates, and there must be at least one; ParseWindowAction
// asks for two.
bool Drag(const std::vector<QPointF>& points, PopupView& content, std::string* message) {
    // The widget under the first point gets the whole drag, even where the path leaves it, as a
    // widget that took a mouse press keeps the pointer until the release.
    QWidget* target = content.childAt(points.front().toPoint());
    if (target == nullptr) {
        *message = "nothing under the pointer at " + std::to_string(points.front().x()) + "," +
                   std::to_string(points.front().y());
        return false;
    }
    // Positions are rounded to whole pixels of the content before they are mapped into the target.
    const auto local = [&](const QPointF& p) { return QPointF(target->mapFrom(&content, p.toPoint())); };
    SendMouse(target, QEvent::MouseButtonPress, local(points.front()), Qt::LeftButton);
    for (std::size_t i = 1; i < points.size(); ++i) {
        for (int step = 1; step <= kDragSteps; ++step) {
            // t runs from 1/6 to 1, so each stretch ends exactly on its given point: from x 10 to
            // x 22 the moves fall on 12, 14, 16, 18, 20 and 22.
            const double t = double(step) / kDragSteps;
            SendMouse(target, QEvent::MouseMove, local(points[i - 1] + (points[i] - points[i - 1]) * t),
                      Qt::LeftButton);
            // Lets queued work run between moves, so updates the drag posts are handled while the
            // button is still down.
            QApplication::processEvents();
        }
    }
    // The left button is no longer among those held at the release, so `buttons` is empty here.
    SendMouse(target, QEvent::MouseButtonRelease, local(points.back()), Qt::NoButton);
    return true;
}

// The part of a parameter's row in the inspector (see kRowParts); nullptr when the row has none.
QWidget* RowPart(const HostInspector& inspector, std::uint32_t parameterID, const std::string& part) {
    QWidget* row = inspector.row(parameterID);
    if (row == nullptr || part == "view") return row;
    // findChild gives the first match at any depth inside the row, or null when the row has none
    // of that type.
    if (part == "name") return row->findChild<QLabel*>();
    if (part == "slider") return row->findChild<QSlider*>();
    if (part == "box") return row->findChild<QAbstractSpinBox*>();
    if (part == "menu") return row->findChild<QComboBox*>();
    if (part == "toggle") return row->findChild<QCheckBox*>();
    return row->findChild<QPushButton*>();
}

// The widget that a window system hands the pointer's events to at a point of a view, and the
// point in its own coordinates.
std::pair<QWidget*, QPointF> UnderPointer(QWidget& view, const QPointF& at) {
    QWidget* deepest = view.childAt(at.toPoint());
    // childAt gives null where no child covers the point; the view itself then takes the events.
    if (deepest == nullptr) deepest = &view;
    return {deepest, deepest->mapFrom(&view, at)};
}

// The widget of the gesture: the widget under a point of the control window's content or the
// part of a parameter's row, with the point it is worked at. nullptr (and message) when there is
// none.
std::pair<QWidget*, QPointF> GestureTarget(const WindowAction& action, PopupView* content,
                                           const WindowActionScene& scene, std::string* message) {
    // The control window's actions carry a point in its content, and PlayWindowAction has already
    // checked that the content exists.
    if (action.controlWindow) return UnderPointer(*content, action.points.front());
    const std::optional<HostParameterInfo> parameter = FindParameter(scene.instance, action.text, message);
    if (!parameter) return {};
    // Typing goes to the row's box whatever the action's part says, since the text form of "type"
    // and "edit" has no part.
    QWidget* part =
        RowPart(scene.inspector, parameter->parameterID, action.kind == WindowAction::Kind::Type ? "box" : action.part);
    if (part == nullptr) {
        *message = "the inspector shows no " + (action.kind == WindowAction::Kind::Type ? "box" : action.part) +
                   " for \"" + parameter->name + "\"";
        return {};
    }
    // Works the part at its middle: one of 40 by 20 is touched at 20,10. What comes back may be a
    // child of the part, such as the line edit inside a spin box.
    return UnderPointer(*part, QPointF(part->width() / 2.0, part->height() / 2.0));
}

// "Y of MAX": how far down the scroll area that holds the view is scrolled, and how far it can be;
// "none" when no scroll area holds it.
std::string ScrolledDown(const QWidget* view) {
    // The walk starts at the view itself and stops at the nearest scroll area above it, so of
    // nested areas the innermost is reported.
    for (const QWidget* w = view; w != nullptr; w = w->parentWidget()) {
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(w)) {
            const QScrollBar* bar = area->verticalScrollBar();
            return std::to_string(bar->value()) + " of " + std::to_string(bar->maximum());
        }
    }
    return "none";
}

}  // namespace

void SettleWindows(FxHostInstance& instance) {
    // Round after round until one finds nothing to do: every change the host delivers, the work it
    // queues for the main thread, and what that posts (renders, layouts, paints) in turn. Counted,
    // never timed, so a loaded machine only takes longer.
    for (int round = 0; round < kMostSettleRounds; ++round) {
        // A new count each round, so that a round is judged by its own events and not by those of
        // earlier ones.
        const GuiEventCount count;
        instance.host().drain();
        ui::drainMainQueue();
        QApplication::processEvents(QEventLoop::AllEvents);
        // At least two rounds run, even when the first sees no events. After kMostSettleRounds the
        // function returns without a report, with events perhaps still coming.
        if (count.events == 0 && round > 0) break;
    }
}

void OpenEverySection(PopupView& content) {
    for (int i = 0; i < PopupView::sectionCount; ++i) {
        const auto section = static_cast<PopupView::Section>(i);
        // Only closed sections are toggled, so one that is already open is left as it is.
        if (!content.isOpen(section)) content.toggle(section);
    }
}

QImage BothWindowsPicture(const QPixmap& viewer, const QPixmap& control) {
    // Wide enough for both side by side and as tall as the taller: 800 by 600 and 300 by 900 make
    // 1100 by 900. A null control pixmap has width 0 and adds nothing.
    QImage both(viewer.width() + control.width(), std::max(viewer.height(), control.height()), QImage::Format_RGB32);
    // A new QImage starts with undefined pixels; the fill gives the space below the shorter
    // picture a known colour.
    both.fill(Qt::black);
    QPainter painter(&both);
    painter.drawPixmap(0, 0, viewer);
    painter.drawPixmap(viewer.width(), 0, control);
    painter.end();
    return both;
}

std::optional<WindowAction> ParseWindowAction(std::string_view text, std::string* message) {
    // Only the first colon splits off the verb. The rest stays whole, so "print" and "screenshot"
    // take names and paths that hold colons themselves.
    const std::size_t colon = text.find(':');
    const std::string_view verb = text.substr(0, colon);
    const std::string_view rest = colon == std::string_view::npos ? std::string_view() : text.substr(colon + 1);
    WindowAction action;
    // Quotes the whole action before the reason, as in "idle:0": the milliseconds are a whole
    // number from 1 to 60000.
    const auto fail = [&](const std::string& why) {
        std::string quoted = "\"";
        quoted.append(text).append("\": ").append(why);
        *message = std::move(quoted);
        return std::nullopt;
    };
    // Actions without arguments must come without a colon too: "leave:" matches no branch and ends
    // as an unknown action.
    if (verb == "open-panels" && colon == std::string_view::npos) {
        action.kind = WindowAction::Kind::OpenPanels;
    } else if (verb == "leave" && colon == std::string_view::npos) {
        action.kind = WindowAction::Kind::Leave;
    } else if (verb == "history" && colon == std::string_view::npos) {
        action.kind = WindowAction::Kind::History;
    } else if (verb == "drag") {
        action.kind = WindowAction::Kind::Drag;
        std::string_view points = rest;
        // Takes one point per turn: "10,10:40,10" gives 10,10 and leaves "40,10", whose missing
        // colon makes it the last.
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
        // PortableText reads key names such as "Ctrl+Z" the same way whatever the user's language
        // is.
        action.keys = QKeySequence::fromString(QString::fromUtf8(rest.substr(end + 1)), QKeySequence::PortableText);
        // A key sequence can hold several strokes in turn, as "Ctrl+K, Ctrl+C" does; only a single
        // stroke is taken.
        if (action.keys.isEmpty() || action.keys.count() != 1) return fail("not one key");
    } else if (verb == "wheel" || verb == "type" || verb == "edit") {
        const bool wheel = verb == "wheel";
        action.kind = wheel ? WindowAction::Kind::Wheel : WindowAction::Kind::Type;
        // "type" and "edit" share the rest of the parsing and differ in this flag alone: "edit"
        // leaves the field without pressing Return.
        action.enter = verb == "type";
        const std::size_t end = rest.find(':');
        const std::string_view window = rest.substr(0, end);
        if (end == std::string_view::npos || (window != "control" && window != "inspector"))
            return fail("the control window or the inspector");
        action.controlWindow = window == "control";
        // Here the target is a point or a parameter's name, and what follows its colon is the
        // tail: "wheel:control:40,60:-3" gives "40,60" and "-3". A parameter's name therefore ends
        // at its first colon.
        std::string_view target = rest.substr(end + 1);
        const std::size_t targetEnd = target.find(':');
        if (targetEnd == std::string_view::npos) return fail("nothing to do there");
        std::string_view tail = target.substr(targetEnd + 1);
        if (action.controlWindow) {
            const std::optional<QPointF> point = ParsePoint(target.substr(0, targetEnd));
            if (!point) return fail("a point is X,Y");
            action.points.push_back(*point);
        } else {
            action.text = target.substr(0, targetEnd);
            if (action.text.empty()) return fail("no parameter");
            if (wheel) {
                // A wheel over the inspector has one more field, the part of the row: the tail
                // "slider:-3" becomes the part "slider" and the notches "-3".
                const std::size_t partEnd = tail.find(':');
                action.part = tail.substr(0, partEnd);
                if (partEnd == std::string_view::npos || !IsRowPart(action.part))
                    return fail("a part is name, slider, box, menu, toggle, button or view");
                tail = tail.substr(partEnd + 1);
            }
        }
        if (wheel) {
            const std::optional<int> steps = ParseWhole(tail, -100, 100);
            if (!steps || *steps == 0) return fail("the notches are a whole number from -100 to 100, not 0");
            action.number = *steps;
        } else {
            // The tail is taken as it stands, so the typed text may hold colons or be empty.
            action.typed = QString::fromUtf8(tail.data(), qsizetype(tail.size()));
        }
    } else if (verb == "idle") {
        action.kind = WindowAction::Kind::Idle;
        const std::optional<int> milliseconds = ParseWhole(rest, 1, 60000);
        if (!milliseconds) return fail("the milliseconds are a whole number from 1 to 60000");
        action.number = *milliseconds;
    } else if (verb == "await-render" && colon == std::string_view::npos) {
        action.kind = WindowAction::Kind::AwaitRender;
    } else if (verb == "values" && colon == std::string_view::npos) {
        action.kind = WindowAction::Kind::Values;
    } else if (verb == "scrolled" && colon == std::string_view::npos) {
        action.kind = WindowAction::Kind::Scrolled;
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
    // Asks the scene again each round, because the content can appear while the host's changes and
    // the queued work are being handled. The wait lasts about ten seconds at most.
    while (scene.content() == nullptr && timer.elapsed() < 10000) {
        scene.instance.host().drain();
        ui::drainMainQueue();
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // Asked once more, so a window that came in the last round counts even when the time is up.
    return scene.content() != nullptr;
}

// Cases that break go on to the settling at the end; those that return true have written their
// report or settled themselves. A false return comes with the reason in message.
bool PlayWindowAction(const WindowAction& action, WindowActionScene& scene, std::string* message) {
    using Kind = WindowAction::Kind;
    PopupView* content = scene.content();
    // Keys to the viewer, gestures on the inspector and the reports pass without a control window;
    // the cases below that use the content directly rely on this check.
    if ((action.kind == Kind::OpenPanels || action.kind == Kind::Drag || action.kind == Kind::Leave ||
         ((action.kind == Kind::Key || action.kind == Kind::Wheel || action.kind == Kind::Type) &&
          action.controlWindow)) &&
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
                // findChildren goes through all depths, so nested views are told as well, not just
                // the content's direct children.
                QEvent left(QEvent::Leave);
                QApplication::sendEvent(view, &left);
            }
            break;
        case Kind::Key: PressKeys(action.controlWindow ? *scene.controlWindow() : scene.viewer, action.keys); break;
        case Kind::Wheel:
        case Kind::Type: {
            const auto [target, at] = GestureTarget(action, content, scene, message);
            if (target == nullptr) return false;
            if (action.kind == Kind::Wheel) {
                TurnWheel(*target, at, action.number);
                break;
            }
            // The text field under the point; a spin box's own text stands for the spin box.
            QWidget* field = target;
            // The point may lie on a child of the field, so the search climbs through the parents
            // until it meets a line edit or a spin box, or runs out of them.
            while (field != nullptr && qobject_cast<QLineEdit*>(field) == nullptr &&
                   qobject_cast<QAbstractSpinBox*>(field) == nullptr)
                field = field->parentWidget();
            // A spin box holds a line edit of its own, where the climb stops first; one step
            // further reaches the box.
            if (field != nullptr && qobject_cast<QAbstractSpinBox*>(field->parentWidget()) != nullptr)
                field = field->parentWidget();
            if (field == nullptr) {
                *message = "no text field there";
                return false;
            }
            // The cast to QLineEdit holds because the climb above ends only on a spin box or a
            // line edit.
            const auto shown = [field] {
                const auto* box = qobject_cast<const QAbstractSpinBox*>(field);
                return (box != nullptr ? box->text() : static_cast<const QLineEdit*>(field)->text()).toStdString();
            };
            TypeIntoField(*field, action.typed);
            // Read before Return is pressed, since the field may rewrite its text on Return; the
            // report then shows both the typed and the settled text.
            const std::string typed = shown();
            if (!action.enter) break;  // the edit left unfinished
            // Return goes to the window that holds the field, after the typing is done.
            PressKeys(*field->window(), QKeySequence(Qt::Key_Return));
            SettleWindows(scene.instance);
            scene.out << "field shows \"" << typed << "\" then \"" << shown() << "\"" << std::endl;
            return true;
        }
        case Kind::Click:
            if (auto* button = scene.inspector.findChild<QPushButton*>(QString::fromStdString(action.text)))
                button->click();  // a greyed-out button does nothing
            break;
        case Kind::Print: {
            const std::optional<HostParameterInfo> parameter = FindParameter(scene.instance, action.text, message);
            if (!parameter) return false;
            // Read at the host's current time, so an animated parameter shows its value at that
            // moment.
            const std::optional<HostValue> value =
                scene.instance.valueAt(parameter->parameterID, scene.instance.host().currentTime());
            if (!value) {
                *message = "\"" + parameter->name + "\" has no value";
                return false;
            }
            scene.out << parameter->name << "=" << ValueText(*value) << std::endl;
            return true;
        }
        case Kind::Values:
            for (const HostParameterInfo& parameter : scene.instance.parameters()) {
                const std::optional<HostValue> value =
                    scene.instance.valueAt(parameter.parameterID, scene.instance.host().currentTime());
                // A parameter without a value is left out of the list, while "print" of that same
                // parameter fails.
                if (value) scene.out << parameter.name << "=" << ValueText(*value) << std::endl;
            }
            return true;
        case Kind::Scrolled:
            scene.out << "scrolled: control " << (content != nullptr ? ScrolledDown(content) : "none") << ", inspector "
                      << ScrolledDown(&scene.inspector) << std::endl;
            return true;
        case Kind::AwaitRender: {
            SettleWindows(scene.instance);
            // Taken after settling, so renders already finished for earlier actions do not pass
            // for the awaited one.
            const int before = scene.renders();
            // std::endl flushes, so the line is out before the wait begins. The count is already
            // taken by then, and a render from here on ends the wait.
            scene.out << "awaiting a render" << std::endl;
            QTimer backstop;  // also wakes the wait below when nothing else does
            backstop.setSingleShot(true);
            backstop.start(kAwaitRenderMs);
            // WaitForMoreEvents sleeps until something happens, without using the processor. The
            // single-shot timer is inactive once it has fired, so its own event both wakes the
            // loop and ends it.
            while (scene.renders() == before && backstop.isActive())
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            // The counter decides, not the timer: a render that came in the same round as the
            // timeout still counts.
            if (scene.renders() == before) {
                *message = "no render came";
                return false;
            }
            break;
        }
        case Kind::Idle: {
            SettleWindows(scene.instance);  // what the gestures before it started
            const IdleCounts counts = CountWhileIdle(action.number, scene.renders);
            scene.out << "idle: " << counts.timerWakeUps << " timer wake-ups, " << counts.paints << " paints, "
                      << counts.queuedCalls << " queued calls, " << counts.renders << " renders" << std::endl;
            return true;
        }
        case Kind::History: {
            // A button that is missing reads "off", the same as one that is greyed out.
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
            // Without a control window the empty pixmap leaves a picture of the viewer alone.
            const QImage both =
                BothWindowsPicture(scene.viewer.grab(), control != nullptr ? control->grab() : QPixmap());
            // Qt picks the image format from the file name's extension, so a name with one it
            // cannot write fails here, as does a path that cannot be written.
            if (!both.save(QString::fromStdString(action.text))) {
                *message = "cannot save " + action.text;
                return false;
            }
            return true;
        }
    }
    // Reached by the cases that break, such as a drag, a wheel turn or an unfinished edit; what
    // they started is done before the next action begins.
    SettleWindows(scene.instance);
    return true;
}
