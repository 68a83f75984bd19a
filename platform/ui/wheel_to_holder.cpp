#include "platform/ui/wheel_to_holder.h"

#include <QEvent>
#include <QWidget>

namespace ui {

namespace {

// Owned by the control it watches.
class WheelToHolder final : public QObject {
public:
    explicit WheelToHolder(QWidget* control) : QObject(control) {}

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Wheel) return false;
        // Kept from the control and left unaccepted: the toolkit offers a window system's wheel
        // to the parents in turn, up to the scroll area that holds the control.
        event->ignore();
        return true;
    }
};

}  // namespace

void passWheelToHolder(QWidget* control) {
    if (control == nullptr) return;
    if (control->focusPolicy() == Qt::WheelFocus) control->setFocusPolicy(Qt::StrongFocus);
    control->installEventFilter(new WheelToHolder(control));
}

}  // namespace ui
