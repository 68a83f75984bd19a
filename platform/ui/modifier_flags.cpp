#include "platform/ui/modifier_flags.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <atomic>

namespace ui {

namespace {

constexpr unsigned kX11LockMask = 1u << 1;

std::atomic<bool> g_capsLock{false};

void noteKeyEvent(const QKeyEvent& event) {
    if (event.key() == Qt::Key_CapsLock) {
        if (event.type() == QEvent::KeyPress && !event.isAutoRepeat()) g_capsLock = !g_capsLock;
        return;
    }
    // X11 sends the modifier state with each key event, the lock among them.
    if (QGuiApplication::platformName() == QLatin1String("xcb") && event.nativeModifiers() != 0)
        g_capsLock = (event.nativeModifiers() & kX11LockMask) != 0;
}

class CapsLockWatcher : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
        // The application's filters see a key event again at each receiver it travels to (the
        // parents of a focus widget that ignores it, and more): it is noted once. Presses and
        // releases of a key alternate, so the same kind of event for the same key at the same
        // place is the one already noted.
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (key == last_ && key->type() == lastType_ && key->key() == lastKey_ && key->timestamp() == lastTime_)
            return false;
        last_ = key;
        lastType_ = key->type();
        lastKey_ = key->key();
        lastTime_ = key->timestamp();
        noteKeyEvent(*key);
        return false;
    }

private:
    const QKeyEvent* last_ = nullptr;
    QEvent::Type lastType_ = QEvent::None;
    int lastKey_ = 0;
    quint64 lastTime_ = 0;
};

}  // namespace

void watchCapsLock() {
    // Kept by the application object and gone with it; a later application is watched anew.
    static QPointer<CapsLockWatcher> watcher;
    if (watcher != nullptr || QCoreApplication::instance() == nullptr) return;
    watcher = new CapsLockWatcher();
    watcher->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(watcher);
}

bool capsLockOn() { return g_capsLock; }

unsigned long modifierFlags(const QKeyEvent& event) {
    const Qt::KeyboardModifiers held = event.modifiers();
    unsigned long flags = 0;
    if (g_capsLock) flags |= alphaShiftKeyMask;
    if (held & Qt::ShiftModifier) flags |= shiftKeyMask;
    if (held & Qt::ControlModifier) flags |= controlKeyMask;
    if (held & Qt::AltModifier) flags |= alternateKeyMask;
    if (held & Qt::MetaModifier) flags |= commandKeyMask;
    return flags;
}

}  // namespace ui
