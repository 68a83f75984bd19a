#pragma once
// What the program's GUI thread does while a user leaves it alone, counted rather than timed: a
// program with nothing to do neither wakes for timers nor paints nor renders, whatever the
// machine's speed or load.

#include <QObject>
#include <functional>

struct IdleCounts {
    int timerWakeUps = 0;  // timers that fired on the GUI thread
    int paints = 0;        // widgets painted
    int queuedCalls = 0;   // calls queued to the GUI thread from it or from other threads
    int renders = 0;       // frames the viewer rendered
};

// Runs the GUI thread's event loop for the milliseconds given and counts what it does in that
// time; renders tells how many frames the viewer has rendered so far.
IdleCounts CountWhileIdle(int milliseconds, const std::function<int()>& renders);

// Counts every event delivered to the GUI thread's objects while it lives.
class GuiEventCount final : public QObject {
public:
    GuiEventCount();
    ~GuiEventCount() override;
    GuiEventCount(const GuiEventCount&) = delete;
    GuiEventCount& operator=(const GuiEventCount&) = delete;

    int events = 0;

    bool eventFilter(QObject* watched, QEvent* event) override;
};
