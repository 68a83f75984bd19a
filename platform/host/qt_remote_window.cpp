/*
 * Answers remote window requests with plain Qt windows. The provider checks on the calling thread
 * that a QApplication exists, then queues the request to the GUI thread, where the window is built
 * and the reply receives its inner view. Errors go through the same reply, with a null view.
 */
#include "platform/host/qt_remote_window.h"

#include <QApplication>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>
#include <cmath>
#include <memory>

namespace {

void ReplyWithError(const FxRemoteWindowAPI_v2::Reply& reply, const char* text) {
    const FxError error{FxHostErrorDomain, 2, text, {}};
    reply(nullptr, &error);
}

void OpenWindow(FxSize size, const FxRemoteWindowAPI_v2::Reply& reply) {
    // Written as a negated range so that a NaN size, which fails every comparison, is refused too.
    if (!(size.width >= 1 && size.height >= 1 && size.width <= 16384 && size.height <= 16384)) {
        ReplyWithError(reply, "The host cannot open a window of that size.");
        return;
    }
    auto* window = new QWidget(nullptr, Qt::Window);
    // Closing the window only hides it, so the view handed to the reply stays valid until the
    // application quits.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setWindowTitle(QStringLiteral("Huevista"));
    window->resize(static_cast<int>(std::lround(size.width)), static_cast<int>(std::lround(size.height)));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* remoteView = new QWidget(window);
    layout->addWidget(remoteView);
    // The application owns the window from now on; it goes when the application does.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, &QObject::deleteLater);
    window->show();
    reply(remoteView, nullptr);
}

}  // namespace

FxHost::RemoteWindowProvider MakeQtRemoteWindowProvider() {
    return [](FxSize size, FxRemoteWindowAPI_v2::Reply reply) {
        QCoreApplication* application = QCoreApplication::instance();
        // The cast also yields null when no application exists or it is not a widget one; the
        // error reply then runs directly on the caller's thread.
        if (qobject_cast<QApplication*>(application) == nullptr) {
            ReplyWithError(reply, "The host has no window system.");
            return;
        }
        // Widgets live on the GUI thread: the request is answered there, after the caller returns.
        QMetaObject::invokeMethod(
            application, [size, reply = std::move(reply)] { OpenWindow(size, reply); }, Qt::QueuedConnection);
    };
}
