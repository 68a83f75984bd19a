#include "platform/ui/main_queue.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace ui {

void dispatchToMainQueue(std::function<void()> work) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || !work) return;
    // A functor call with the application object as context is posted to the application's
    // thread and runs there in posting order.
    QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

void drainMainQueue() { QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); }

}  // namespace ui

namespace ui {

void dispatchToMainQueue(QObject* context, std::function<void()> work) {
    if (context == nullptr || !work) return;
    QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
}

}  // namespace ui
