// The plug-in's hooks into the control window: the inspector view of parameter 1 and its delayed
// attachment, and the "ShowWindow" button with the host's remote window, and what they log.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/log/shr_log.h"

#include "platform/host/qt_remote_window.h"
#include "plugin/parameter_ids.h"
#include "tests/plugin/plugin_test_support.h"
#include "window/popup_button_view.h"

namespace {

using namespace plugintest;

// Matches the recorded name exactly and ignores where in the list it stands. Tests that care about
// sequence compare the list itself.
int CountOf(const std::vector<ControllerCall>& calls, const std::string& setter) {
    return static_cast<int>(
        std::count_if(calls.begin(), calls.end(), [&](const ControllerCall& c) { return c.setter == setter; }));
}

// The log of one test, in a file of its own.
class LogCapture {
public:
    // The path is ready here although it is declared last, because member initialisers run before
    // the constructor body. Resetting first ends whatever log state an earlier test left.
    LogCapture() {
        shrResetLogForTesting();
        shrSetLogFileName(path_.c_str());
    }
    // The log is reset before its file is deleted, so it is no longer set to a path that is being
    // removed.
    ~LogCapture() {
        shrResetLogForTesting();
        std::filesystem::remove(path_);
    }
    // Reads the file afresh on each call, so has() can be polled while the log is still growing. A
    // file that does not exist yet gives an empty string, which simply reads as "not logged so
    // far".
    std::string text() const {
        std::stringstream text;
        text << std::ifstream(path_).rdbuf();
        return text.str();
    }
    bool has(const std::string& line) const { return text().find(line) != std::string::npos; }

private:
    // The process id keeps test programs that run at the same time out of each other's file. Tests
    // within one process share the name, which works because they run in turn and the destructor
    // removes the file.
    std::filesystem::path path_ =
        std::filesystem::temp_directory_path() / ("huevista-window-hooks-" + std::to_string(::getpid()) + ".txt");
};

// One application for the whole run, gone before the process ends.
class QtApplication : public ::testing::Environment {
public:
    void SetUp() override { application_ = std::make_unique<QApplication>(argc_, argv_); }
    void TearDown() override { application_.reset(); }

private:
    // QApplication takes argc by reference and needs argv for as long as it lives, so both are
    // members rather than locals of SetUp. The name is a writable array because argv is a char**.
    int argc_ = 1;
    char name_[32] = "plugin_window_hooks_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> application_;
};
::testing::Environment* const kQtApplication = ::testing::AddGlobalTestEnvironment(new QtApplication);

// Puts a recording controller into the global record, so that what the hooks do to the window can
// be read back as a list of calls. Two instances of one host let the tests see which of them the
// window is attached to.
class WindowHooks : public ::testing::Test {
protected:
    void SetUp() override {
        EmptyGlobalRecord()->controller.store(controller);
        host.setRemoteWindowProvider(MakeQtRemoteWindowProvider());
        first = host.createInstance(nullptr);
        second = host.createInstance(nullptr);
        ASSERT_TRUE(first && second);
        // Work queued by making the instances runs now, and clear() comes last, so each test
        // counts calls from an empty list.
        host.drain();
        controller->setView(view);
        controller->clear();
    }
    void TearDown() override {
        // Queued work and events run while the controller is still in the record; emptied first,
        // late work would find none and could spill into the next test.
        host.drain();
        QApplication::processEvents();
        EmptyGlobalRecord()->controller.store(nullptr);
        // Once shown, the view is a child of the remote window, and deleting the top-level widget
        // deletes its children with it. A view that was never shown has no parent and has to be
        // deleted by itself.
        if (view->parentWidget() != nullptr)
            delete view->window();
        else
            delete view;
    }
    // Runs the event loop until the controller has received `count` calls of `setter`.
    bool waitFor(const std::string& setter, int count) {
        // Each turn serves both the host's queue and Qt's events, since the awaited work may pass
        // through either. After five seconds the result is false, so a missing call fails the test
        // instead of hanging it. More calls than asked for also count as success, so exact numbers
        // are checked separately.
        QElapsedTimer timer;
        timer.start();
        while (CountOf(controller->calls(), setter) < count && timer.elapsed() < 5000) {
            host.drain();
            QApplication::processEvents();
        }
        return CountOf(controller->calls(), setter) >= count;
    }

    // Runs the event loop until `done` holds, for at most five seconds.
    bool waitUntil(const std::function<bool()>& done) {
        // The condition is evaluated on every turn and once more for the result, so it should have
        // no side effects.
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 5000) {
            host.drain();
            QApplication::processEvents();
        }
        return done();
    }

    // Members are destroyed in reverse order, so the log, declared first, outlives the host and
    // the instances and still takes what they write on their way out.
    LogCapture log;
    FxHost host{HuevistaFactory()};
    std::shared_ptr<RecordingController> controller = std::make_shared<RecordingController>();
    QWidget* view = new QWidget();
    std::shared_ptr<FxHostInstance> first, second;
};

TEST_F(WindowHooks, TheInspectorViewOfParameter1AttachesTheWindowALittleLater) {
    std::unique_ptr<QWidget> logo(PlugInOf(*first)->createViewForParameterID(kParamLogo));
    auto* inspector = dynamic_cast<PopupButtonView*>(logo.get());
    ASSERT_NE(inspector, nullptr);
    EXPECT_EQ(inspector->size(), QSize(380, 85));
    EXPECT_EQ(CountOf(controller->calls(), "setApiManager"), 0);  // not before the timer fires
    EXPECT_EQ(PlugInOf(*first)->createViewForParameterID(kParamShowWindow), nullptr);
    EXPECT_EQ(PlugInOf(*first)->createViewForParameterID(kParamExposure), nullptr);

    // updatePopupGUI is the last call of an attachment, so setApiManager has been recorded by the
    // time it shows up.
    ASSERT_TRUE(waitFor("updatePopupGUI", 1));
    EXPECT_EQ(controller->apiManager().lock(), first->apiManager());
    const auto calls = controller->calls();
    ASSERT_EQ(calls.size(), 2u);  // no timer for the other ids
    EXPECT_EQ(calls[0].setter, "setApiManager");
    EXPECT_EQ(calls[1].setter, "updatePopupGUI");
}

// The controller holds one API manager, so the second attachment replaces the first. The test
// waits for both before looking at who is left.
TEST_F(WindowHooks, TwoInspectorViewsAttachTheWindowTwiceTheLaterInstanceLast) {
    std::unique_ptr<QWidget> a(PlugInOf(*first)->createViewForParameterID(kParamLogo));
    std::unique_ptr<QWidget> b(PlugInOf(*second)->createViewForParameterID(kParamLogo));
    ASSERT_TRUE(waitFor("updatePopupGUI", 2));
    EXPECT_EQ(CountOf(controller->calls(), "setApiManager"), 2);
    EXPECT_EQ(controller->apiManager().lock(), second->apiManager());
}

TEST_F(WindowHooks, ShowWindowOpensTheRemoteWindowThenAttachesWithoutASecondWindow) {
    ASSERT_TRUE(first->pressButton(kParamShowWindow));
    // resetScrollPos ends the sequence checked below, so waiting for it means that the window, the
    // attachment and the log line are all in place.
    ASSERT_TRUE(waitFor("resetScrollPos", 1));
    ASSERT_NE(view->parentWidget(), nullptr);
    QWidget* window = view->window();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(450, 800));
    EXPECT_EQ(view->size(), QSize(450, 800));  // the view fills the remote view
    EXPECT_EQ(controller->window(), window);
    EXPECT_EQ(controller->apiManager().lock(), first->apiManager());
    {
        const auto calls = controller->calls();
        std::vector<std::string> order;
        for (const auto& call : calls) order.push_back(call.setter);
        EXPECT_EQ(order, (std::vector<std::string>{"setWindow", "setApiManager", "updatePopupGUI", "resetScrollPos"}));
    }
    EXPECT_TRUE(log.has("Set backing view as delegate")) << log.text();
    EXPECT_FALSE(log.has("showWindow: Window is already visible!")) << log.text();

    // While the window is visible the second instance's button only attaches it to that instance.
    controller->clear();
    ASSERT_TRUE(second->pressButton(kParamShowWindow));
    // No scroll reset comes on this path, so the wait is for the attachment. The extra turn after
    // it gives a stray setWindow or resetScrollPos the chance to show up before they are counted
    // as zero.
    ASSERT_TRUE(waitFor("updatePopupGUI", 1));
    host.drain();
    QApplication::processEvents();
    EXPECT_EQ(view->window(), window);
    EXPECT_EQ(controller->apiManager().lock(), second->apiManager());
    EXPECT_EQ(CountOf(controller->calls(), "setWindow"), 0);
    EXPECT_EQ(CountOf(controller->calls(), "resetScrollPos"), 0);
    EXPECT_TRUE(log.has("showWindow: Window is already visible!\n")) << log.text();
}

TEST_F(WindowHooks, ARefusedRemoteWindowStillResetsTheScrollPositionAndAttachesNothing) {
    host.setRefuseRemoteWindows(true);
    ASSERT_TRUE(first->pressButton(kParamShowWindow));
    // The scroll reset arrives even when the host refuses the window, which makes it the one
    // controller call that can mark the end of the button's work here.
    ASSERT_TRUE(waitFor("resetScrollPos", 1));
    EXPECT_EQ(view->parentWidget(), nullptr);
    EXPECT_EQ(CountOf(controller->calls(), "setApiManager"), 0);
    EXPECT_EQ(CountOf(controller->calls(), "setWindow"), 0);
    EXPECT_TRUE(log.has("Error creating new remote window: ")) << log.text();
}

// Without the host's remote-window interface the button logs that and does nothing else: no
// window, no attachment, no scroll reset.
TEST_F(WindowHooks, WithoutTheRemoteWindowInterfaceTheButtonOnlyLogs) {
    host.setAPIMissing(FxProtocol::FxRemoteWindowAPI_v2);
    ASSERT_TRUE(first->pressButton(kParamShowWindow));
    // No controller call is expected, so the log line is the only sign that the button's work has
    // run.
    ASSERT_TRUE(waitUntil([&] { return log.has("Unable to get window API!"); })) << log.text();
    host.drain();
    QApplication::processEvents();
    EXPECT_EQ(view->parentWidget(), nullptr);
    EXPECT_TRUE(controller->calls().empty());
}

// A controller without a backing view: the window opens and is attached all the same, and the
// missing view is logged.
class NoBackingViewController : public RecordingController {
public:
    QWidget* backingView() const override { return nullptr; }
};

TEST_F(WindowHooks, AControllerWithoutABackingViewIsLoggedAndStillAttached) {
    auto bare = std::make_shared<NoBackingViewController>();
    bare->setView(view);
    EmptyGlobalRecord()->controller.store(bare);
    ASSERT_TRUE(first->pressButton(kParamShowWindow));
    // waitFor() counts calls on the fixture's own controller, which is no longer in the record, so
    // the wait looks at the replacement instead.
    ASSERT_TRUE(waitUntil([&] { return CountOf(bare->calls(), "resetScrollPos") >= 1; }));
    EXPECT_TRUE(log.has("No Backing View loaded")) << log.text();
    EXPECT_FALSE(log.has("Set backing view as delegate")) << log.text();
    EXPECT_EQ(CountOf(bare->calls(), "setWindow"), 1);
    EXPECT_EQ(bare->apiManager().lock(), first->apiManager());
}

}  // namespace
