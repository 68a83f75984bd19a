#pragma once
// The colour pickers' exchange with the companion colour picker: start it for a pick kind, then
// read the kind's pick file every 0.1 s until a fresh pick arrives, the file found is stale, or
// 120 s have passed. Used by the HSL editor's source and target pickers and by the white-balance
// picker (source kind). Main thread.

#include <QObject>
#include <functional>
#include <string>

#include "maths/vector3.h"
#include "window/geometry/pick_file.h"

class QTimer;

class ColorPickPoll : public QObject {
public:
    using Picked = std::function<void(const math::vector3<float>& colour)>;

    // `picked` runs on the main thread with the colour of a fresh pick, after the poll stopped.
    ColorPickPoll(pick_file::Kind kind, Picked picked, QObject* parent = nullptr);

    // Stops a poll of this kind that still runs, starts the companion picker and, when it started,
    // polls from now on. False when the companion picker could not be started (nothing polls).
    bool start();
    void stop();
    bool running() const { return timer_ != nullptr; }
    double startTime() const { return startTime_; }

    // One read of the pick file at uptime `now` (seconds): true with the colour of a fresh pick
    // (the file is then deleted); a read error is logged once per file (the same path, size and
    // time stamp are not logged again, at every tick of the poll); a stale file stops the poll
    // and stays.
    bool read(double now, math::vector3<float>& colour);
    // One tick: gives up after the poll's time; on a fresh pick stops and hands the colour over.
    void tick();

    // Seconds since the machine started, on the plug-in's uptime clock (the pick files' clock).
    static double systemUptime();

private:
    pick_file::Kind kind_;
    Picked picked_;
    QTimer* timer_ = nullptr;
    double startTime_ = 0.0;
    // The file whose refusal was logged last.
    std::string refusedPath_;
    pick_file::FileStamp refusedStamp_;
};
