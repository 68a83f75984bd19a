/*
 * Counts GUI events with filters on the application object, which see an event before its receiver
 * does. One count covers a fixed interval in a nested event loop, the other the lifetime of an
 * object.
 */
#include "command_line/idle_counter.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

namespace {

// Sees every event of the GUI thread's objects and counts those that are work; the end of the
// interval itself is not counted.
class EventCounter final : public QObject {
public:
    EventCounter(IdleCounts& counts, const QObject& end) : counts_(counts), end_(end) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Timer:
                if (watched != &end_) ++counts_.timerWakeUps;
                break;
            case QEvent::Paint: ++counts_.paints; break;
            case QEvent::MetaCall: ++counts_.queuedCalls; break;
            default: break;
        }
        // False lets the event go on to its receiver; true would swallow it and stop the very work
        // being counted.
        return false;
    }

private:
    IdleCounts& counts_;
    const QObject& end_;
};

}  // namespace

IdleCounts CountWhileIdle(int milliseconds, const std::function<int()>& renders) {
    IdleCounts counts;
    QEventLoop loop;
    QTimer end;
    end.setSingleShot(true);
    QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Declared after the counts and the timer it refers to, so it is destroyed before them.
    EventCounter counter(counts, end);
    const int rendersBefore = renders();
    qApp->installEventFilter(&counter);
    end.start(milliseconds);
    loop.exec();
    qApp->removeEventFilter(&counter);
    // The callback gives a running total: 40 before and 43 after make 3.
    counts.renders = renders() - rendersBefore;
    return counts;
}

GuiEventCount::GuiEventCount() { qApp->installEventFilter(this); }

GuiEventCount::~GuiEventCount() { qApp->removeEventFilter(this); }

bool GuiEventCount::eventFilter(QObject*, QEvent*) {
    ++events;
    return false;
}
