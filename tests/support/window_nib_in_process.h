#pragma once
// The control window's nib made in a test process, every section open, in an offscreen
// application of its own with settings in a folder of its own: where the program's window puts
// each view, measured in the same layout code the program runs. One at a time per process.

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <memory>

#include "tests/support/control_window_probes.h"
#include "window/backing_view.h"
#include "window/popup_view.h"
#include "window/window_nib.h"

namespace hvtest {

class WindowNibInProcess {
public:
    explicit WindowNibInProcess(const char* programName)
        : argv_{const_cast<char*>(programName), nullptr}, application_(prepare(settings_, argc_), argv_) {
        nib_ = loadWindowNib();
        root_.reset(nib_.backingView);
        openEverySection(*nib_.popupView);
    }

    PopupView& popup() const { return *nib_.popupView; }

private:
    // Points the application's settings at the temporary folder before the application exists.
    static int& prepare(const QTemporaryDir& settings, int& argc) {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
        return argc;
    }

    QTemporaryDir settings_;
    int argc_ = 1;
    char* argv_[2];
    QApplication application_;
    WindowNib nib_;
    std::unique_ptr<BackingView> root_;
};

}  // namespace hvtest
