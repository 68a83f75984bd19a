#pragma once
// One application and one effect session for a test suite, on the sample data, with the control
// window open and attached as a user opens it from the host's inspector. The process has one
// global record, so the suite keeps its session to the end.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <cstdlib>
#include <functional>
#include <memory>

#include "app/huevista_startup.h"
#include "command_line/command_session.h"
#include "global_record/gd_huevista.h"
#include "global_record/global_data.h"
#include "global_record/popup_controller_factory.h"
#include "platform/host/host_inspector.h"
#include "platform/host/qt_remote_window.h"
#include "platform/ui/main_queue.h"
#include "plugin/parameter_ids.h"
#include "tests/command_line/sample_data_suite.h"
#include "window/popup_controller.h"

namespace hvtest {

inline bool WaitUntil(const std::function<bool()>& done, int milliseconds = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < milliseconds) {
        ui::drainMainQueue();
        QApplication::processEvents();
    }
    return done();
}

// Runs the event loop for a while, whatever happens.
inline void RunEvents(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        ui::drainMainQueue();
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

class WindowSessionSuite : public SampleDataSuite {
protected:
    static void SetUpTestSuite() {
        SampleDataSuite::SetUpTestSuite();
        if (!made.empty()) return;
        setenv("HUEVISTA_SUPPORT_DIR", sample->path().c_str(), 1);
        setenv("XDG_DATA_HOME", (sample->path() / "home").c_str(), 1);
        static int argc = 1;
        static char name[] = "window_session_tests";
        static char* argv[] = {name, nullptr};
        // Kept to the end of the process: the global record's window goes after the tests.
        static QApplication* application = new QApplication(argc, argv);
        (void)application;
        InstallHuevistaStartup();  // as the program's entry does
        RegisterPopupControllerFactory(
            [] {
                const std::shared_ptr<PopupController> controller =
                    PopupController::initWithNibName(GDHuevista::sharedInstance());
                return PopupControllerLoad{controller, controller && controller->view() != nullptr};
            },
            [](std::function<void()> work) { ui::dispatchToMainQueue(std::move(work)); });
        session = HuevistaSession::open(&openMessage).release();
        if (session != nullptr) session->host().setRemoteWindowProvider(MakeQtRemoteWindowProvider());
        ui::drainMainQueue();
    }
    static void TearDownTestSuite() {
        delete session;
        session = nullptr;
        SampleDataSuite::TearDownTestSuite();
    }

    void SetUp() override {
        SampleDataSuite::SetUp();
        ASSERT_NE(session, nullptr) << openMessage;
        inspector = std::make_unique<HostInspector>(session->instance());
        inspector->show();
        // Open the effect's window from the inspector, as a user does, so the controller is attached.
        inspector->row(kParamShowWindow)->findChild<QPushButton*>()->click();
        ASSERT_TRUE(WaitUntil([&] { return controller() && controller()->window() != nullptr; }));
        session->host().drain();
    }
    void TearDown() override {
        inspector.reset();
        session->host().drain();
        ui::drainMainQueue();
    }

    std::shared_ptr<PopupController> controller() const {
        return std::dynamic_pointer_cast<PopupController>(session->record()->controller.load());
    }

    static inline HuevistaSession* session = nullptr;
    static inline std::string openMessage;
    std::unique_ptr<HostInspector> inspector;
};

}  // namespace hvtest
