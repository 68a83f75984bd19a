/*
 * Starts the companion picker and polls its pick file on a timer until a colour arrives, the file
 * is stale or the time runs out. start ends any earlier poll first, and each tick within the time
 * limit reads the file once. Failed, absent and malformed files leave the poll running.
 */
#include "window/color_pick_poll.h"

#include <QTimer>

#include "platform/log/shr_log.h"
#include "platform/system/tick_count.h"
#include "window/companion_picker.h"

ColorPickPoll::ColorPickPoll(pick_file::Kind kind, Picked picked, QObject* parent)
    : QObject(parent), kind_(kind), picked_(std::move(picked)) {}

double ColorPickPoll::systemUptime() { return static_cast<double>(GetTickCount()) / 1000.0; }

bool ColorPickPoll::start() {
    stop();
    startTime_ = 0.0;
    if (!startCompanionPicker(kind_)) return false;
    startTime_ = systemUptime();
    timer_ = new QTimer(this);
    timer_->setInterval(static_cast<int>(pick_file::kPollInterval * 1000.0));
    QObject::connect(timer_, &QTimer::timeout, this, [this] { tick(); });
    timer_->start();
    return true;
}

void ColorPickPoll::stop() {
    if (timer_ == nullptr) return;
    timer_->stop();
    // stop can run inside this timer's own timeout, by way of tick, so the timer must outlive the
    // signal and is deleted later by the event loop.
    timer_->deleteLater();
    timer_ = nullptr;
}

bool ColorPickPoll::read(double now, math::vector3<float>& colour) {
    const std::string path = pick_file::pickFilePath(kind_);
    const pick_file::ReadResult result = pick_file::readPickFile(path, now);
    switch (result.status) {
        case pick_file::ReadStatus::picked: colour = result.pick.colour; return true;
        case pick_file::ReadStatus::failed:
            // The poll reads ten times a second for two minutes: a file that stays refused is said once.
            if (path == refusedPath_ && result.stamp == refusedStamp_) return false;
            // Path and stamp together mark the refusal already logged; a change in either is
            // logged again.
            refusedPath_ = path;
            refusedStamp_ = result.stamp;
            shrLog(kind_ == pick_file::Kind::source ? "Failed to read source color file: %s\n"
                                                    : "Failed to read target color file: %s\n",
                   result.message.c_str());
            return false;
        case pick_file::ReadStatus::stale:
            stop();  // the stale file stays; the pick is over
            return false;
        case pick_file::ReadStatus::absent:
        case pick_file::ReadStatus::malformed: return false;
    }
    return false;
}

void ColorPickPoll::tick() {
    const double now = systemUptime();
    if (now - startTime_ > pick_file::kPollTimeout) {
        stop();
        return;
    }
    math::vector3<float> colour{0.0f, 0.0f, 0.0f};
    if (!read(now, colour)) return;
    // Stopped before the callback, so a callback that calls start again keeps its new timer.
    stop();
    if (picked_) picked_(colour);
}
