/*
 * Asks the host for real Qt windows and checks what the reply callback receives: a visible window
 * of the right size, an error for a bad size, a refusal by the host, and an error when no
 * QApplication exists. Callbacks store their result in an Answer, and the test processes Qt events
 * until it arrives.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <atomic>

#include "platform/host/qt_remote_window.h"
#include "tests/platform/host/test_effect.h"

namespace {

using namespace hosttest;

struct Answer {
    // Callbacks set this last. Once it reads true, the view and error stored before it can be
    // read, whichever thread replied.
    std::atomic<bool> arrived{false};
    QWidget* view = nullptr;
    std::string error;
};

// Processes events instead of blocking, since Qt widgets belong to the application's thread and
// work posted there needs its event loop. It returns silently after 5 s, so callers must check
// `arrived` themselves.
void WaitFor(const Answer& answer) {
    QElapsedTimer timer;
    timer.start();
    while (!answer.arrived && timer.elapsed() < 5000) QApplication::processEvents();
}

TEST(QtRemoteWindow, OpensATopLevelWindowOfTheSizeAsked) {
    // QApplication keeps references to argc and argv, so both must outlive it.
    int argc = 1;
    char name[] = "host_remote_window_test";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);

    FxHost host(TestFactory());
    host.setRemoteWindowProvider(MakeQtRemoteWindowProvider());
    auto instance = host.createInstance(nullptr);
    auto* windows = instance->apiManager()->apiForProtocol<FxRemoteWindowAPI_v2>();

    Answer opened;
    // Asked from a service thread, as the plug-in's button action is.
    host.serviceQueue().async([&] {
        windows->remoteWindowOfSize({450, 800}, [&](QWidget* view, const FxError* error) {
            opened.view = view;
            opened.error = error ? error->text() : "";
            opened.arrived = true;
        });
    });
    WaitFor(opened);
    ASSERT_TRUE(opened.arrived);
    ASSERT_NE(opened.view, nullptr) << opened.error;
    EXPECT_TRUE(opened.view->window()->isWindow());
    EXPECT_TRUE(opened.view->window()->isVisible());
    EXPECT_EQ(opened.view->window()->size(), QSize(450, 800));
    EXPECT_EQ(opened.view->size(), QSize(450, 800));  // the view fills the window

    Answer badSize;
    windows->remoteWindowOfSize({0, 800}, [&](QWidget* view, const FxError* error) {
        badSize.view = view;
        badSize.error = error ? error->text() : "";
        badSize.arrived = true;
    });
    WaitFor(badSize);
    EXPECT_EQ(badSize.view, nullptr);
    EXPECT_EQ(badSize.error, "The host cannot open a window of that size.");

    host.setRefuseRemoteWindows(true);
    Answer refused;
    windows->remoteWindowOfSize({450, 800}, [&](QWidget* view, const FxError* error) {
        refused.view = view;
        refused.error = error ? error->text() : "";
        refused.arrived = true;
    });
    // No WaitFor here: the refusal must have arrived by the time drain returns.
    host.drain();
    EXPECT_TRUE(refused.arrived);
    EXPECT_EQ(refused.view, nullptr);
    EXPECT_EQ(refused.error, "The host refused the remote window.");
    // The view goes with its top-level window, which must be deleted while the application still
    // exists.
    delete opened.view->window();
}

TEST(QtRemoteWindow, WithoutAnApplicationTheReplyIsAnError) {
    const auto provider = MakeQtRemoteWindowProvider();
    std::string error;
    // The result is checked right after the call, so the provider must reply before it returns.
    // "?" marks a reply that had a view or lacked an error.
    provider({450, 800}, [&](QWidget* view, const FxError* e) { error = view == nullptr && e ? e->text() : "?"; });
    EXPECT_EQ(error, "The host has no window system.");
}

}  // namespace
