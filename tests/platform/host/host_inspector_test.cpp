// The host's inspector: which parameters it shows and how, edits made in it written through the
// host's undo, and rows that follow values written elsewhere.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

#include "platform/host/fx_parameter_apis.h"
#include "platform/host/host_inspector.h"
#include "tests/platform/host/test_effect.h"

namespace {

using namespace hosttest;

enum : std::uint32_t { kHidden = 7, kBadge = 8 };

// The test effect with the two things a host's inspector looks at besides the kinds: a hidden
// parameter and a custom value with a view of its own; its slider ranges differ from its limits.
class InspectedEffect final : public TestEffect, public FxCustomParameterViewHost_v2 {
public:
    using TestEffect::TestEffect;

    // The calls are chained with &&, so the first one that fails stops the rest and the result is
    // false. Their order matters: the inspector is expected to list its rows in this order and not
    // by id, which is why kBadge, with id 8, comes first.
    bool addParametersWithError(FxError*) override {
        auto* creation = apiManager_.lock()->apiForProtocol<FxParameterCreationAPI_v5>();
        return creation->addCustomParameterWithName("", kBadge, std::make_shared<NumberValue>(1.0),
                                                    kFxParameterFlag_CUSTOM_UI) &&
               creation->addPushButtonWithName(
                   "Press", kButton, [this] { ++presses; }, 0) &&
               creation->addPopupMenuWithName("Menu", kPopup, 0, {"a", "b", "c"}, 1) &&
               creation->addIntSliderWithName("Count", kInt, 3, 0, 10, 2, 8, 1, 0) &&
               creation->addToggleButtonWithName("Switch", kBool, false, 0) &&
               creation->addFloatSliderWithName("Level", kFloat, 0.5, -1.0, 1.0, -0.5, 0.5, 0.01, 0) &&
               creation->addFloatSliderWithName("Secret", kHidden, 0.0, 0.0, 1.0, 0.0, 1.0, 0.1,
                                                kFxParameterFlag_HIDDEN) &&
               creation->addCustomParameterWithName("Number", kCustom, std::make_shared<NumberValue>(2.0), 33);
    }
    const FxCustomParameterClass* classForCustomParameterID(std::uint32_t id) override {
        // Both custom parameters hold a NumberValue, but only kBadge is created with the custom
        // view flag and given a view below, so only kBadge gets a row.
        return id == kCustom || id == kBadge ? &NumberValue::classInfo() : nullptr;
    }
    QWidget* createViewForParameterID(std::uint32_t id) override {
        if (id != kBadge) return nullptr;
        auto* badge = new QWidget();
        badge->resize(120, 30);
        return badge;
    }
};

// Qt needs a QApplication before any widget is constructed. As a global test environment this
// creates it before the first test runs and destroys it after the last one has finished.
class QtApplication : public ::testing::Environment {
public:
    void SetUp() override { application_ = std::make_unique<QApplication>(argc_, argv_); }
    void TearDown() override { application_.reset(); }

private:
    // QApplication keeps referring to argc and argv for as long as it lives. They are members
    // declared before the application, so they outlive it, and the name is a writable array
    // because argv holds pointers to non-const char.
    int argc_ = 1;
    char name_[32] = "host_inspector_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> application_;
};
::testing::Environment* const kQtApplication = ::testing::AddGlobalTestEnvironment(new QtApplication);

// Runs this thread's Qt events until the condition holds or five seconds have passed. A plain
// sleep would leave queued events unhandled. The condition is evaluated once more at the end, so
// the result tells whether it holds now and not merely whether time ran out.
bool WaitUntil(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 5000) QApplication::processEvents();
    return done();
}

class Inspector : public ::testing::Test {
protected:
    void SetUp() override {
        instance = host.createInstance(nullptr);
        ASSERT_TRUE(instance);
        inspector = std::make_unique<HostInspector>(*instance);
        inspector->show();
    }
    void TearDown() override {
        // The inspector was built on a reference to the instance, so it has to go while the
        // instance and the host are still there.
        inspector.reset();
        host.drain();
    }

    template <class W>
    W* widget(std::uint32_t id) const {
        // Gives null both when the parameter has no row and when its row has no child of the
        // requested type. The type picks the widget: the row of an int or float parameter holds a
        // slider and a box.
        QWidget* row = inspector->row(id);
        return row ? row->findChild<W*>() : nullptr;
    }
    // The optional is dereferenced unchecked, so the id must be one the instance has.
    HostValue value(std::uint32_t id) const { return *instance->valueAt(id, host.currentTime()); }
    std::shared_ptr<TestEffect> effect() const { return std::dynamic_pointer_cast<TestEffect>(instance->plugIn()); }
    // The buttons are found by object name, so renaming them in the inspector makes these lookups
    // return null.
    QPushButton* undoButton() const { return inspector->findChild<QPushButton*>("undo"); }
    QPushButton* redoButton() const { return inspector->findChild<QPushButton*>("redo"); }

    FxHost host{[](std::shared_ptr<PROAPIAccessing> api) { return std::make_shared<InspectedEffect>(api); }};
    std::shared_ptr<FxHostInstance> instance;
    std::unique_ptr<HostInspector> inspector;
};

TEST_F(Inspector, ShowsEveryParameterButHiddenOnesAndCustomValuesWithoutAView) {
    EXPECT_EQ(inspector->shownParameters(), (std::vector<std::uint32_t>{kBadge, kButton, kPopup, kInt, kBool, kFloat}));
    EXPECT_EQ(inspector->row(kHidden), nullptr);
    EXPECT_EQ(inspector->row(kCustom), nullptr);

    // The custom view is the plug-in's own, at its own size.
    ASSERT_NE(inspector->row(kBadge), nullptr);
    EXPECT_EQ(inspector->row(kBadge)->size(), QSize(120, 30));

    // Int and float sliders: the slider over the slider's range, the box over the limits.
    QSlider* count = widget<QSlider>(kInt);
    QSpinBox* countBox = widget<QSpinBox>(kInt);
    ASSERT_TRUE(count && countBox);
    // Count is created with limits 0 to 10 and a slider range of 2 to 8, so the box can be set to
    // 9 while the slider stops at 8.
    EXPECT_EQ(std::make_pair(count->minimum(), count->maximum()), std::make_pair(2, 8));
    EXPECT_EQ(std::make_pair(countBox->minimum(), countBox->maximum()), std::make_pair(0, 10));
    EXPECT_EQ(countBox->value(), 3);
    EXPECT_EQ(count->value(), 3);
    QDoubleSpinBox* levelBox = widget<QDoubleSpinBox>(kFloat);
    QSlider* level = widget<QSlider>(kFloat);
    ASSERT_TRUE(levelBox && level);
    EXPECT_DOUBLE_EQ(levelBox->minimum(), -1.0);
    EXPECT_DOUBLE_EQ(levelBox->maximum(), 1.0);
    EXPECT_DOUBLE_EQ(levelBox->singleStep(), 0.01);
    EXPECT_DOUBLE_EQ(levelBox->value(), 0.5);
    EXPECT_EQ(level->value(), level->maximum());  // 0.5 is the slider range's top

    QComboBox* menu = widget<QComboBox>(kPopup);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->count(), 3);
    EXPECT_EQ(menu->itemText(2), QStringLiteral("c"));
    QCheckBox* toggle = widget<QCheckBox>(kBool);
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->isChecked());
    QPushButton* press = widget<QPushButton>(kButton);
    ASSERT_NE(press, nullptr);
    EXPECT_EQ(press->text(), QStringLiteral("Press"));
}

// Runs each case through edit, undo, redo and a second undo, checking the stored value along the
// way. The cases share one instance, so each depends on the one before having put its parameter
// back.
TEST_F(Inspector, EachEditIsWrittenThroughTheHostAndUndone) {
    struct Case {
        const char* what;
        std::uint32_t id;
        std::function<void()> userInput;
        HostValue after, before;
    };
    // The input goes through the widgets' own calls, so their signals fire as they would for a
    // user. A single slider step takes Count from 3 to 4, and the values to return to are the
    // defaults given at creation.
    const Case cases[] = {
        {"int box", kInt, [&] { widget<QSpinBox>(kInt)->setValue(9); }, HostValue{9}, HostValue{3}},
        {"int slider", kInt, [&] { widget<QSlider>(kInt)->triggerAction(QSlider::SliderSingleStepAdd); }, HostValue{4},
         HostValue{3}},
        {"float box", kFloat, [&] { widget<QDoubleSpinBox>(kFloat)->setValue(-0.75); }, HostValue{-0.75},
         HostValue{0.5}},
        {"toggle", kBool, [&] { widget<QCheckBox>(kBool)->click(); }, HostValue{true}, HostValue{false}},
        {"popup", kPopup, [&] { widget<QComboBox>(kPopup)->setCurrentIndex(2); }, HostValue{2}, HostValue{0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops what earlier cases recorded, so that index 0 below is the first event of this
        // edit.
        instance->clearEvents();
        c.userInput();
        EXPECT_TRUE(HostParameter::sameValue(value(c.id), c.after));
        std::vector<HostEvent> events = instance->events();
        // Deliveries to the plug-in are taken out, so the indexes below count only the undo group
        // and write events, wherever a delivery was recorded among them.
        std::erase_if(events, [](const HostEvent& e) { return e.kind == HostEvent::Kind::ChangeDelivered; });
        ASSERT_GE(events.size(), 3u);
        EXPECT_EQ(events[0].kind, HostEvent::Kind::UndoGroupStarted);
        EXPECT_EQ(events[1].kind, HostEvent::Kind::ParameterWritten);
        EXPECT_EQ(events[1].parameterID, c.id);
        // One open group at the moment of the write shows that the write belongs to the group and
        // did not merely happen near it.
        EXPECT_EQ(events[1].openUndoGroups, 1);
        EXPECT_EQ(events[2].kind, HostEvent::Kind::UndoGroupEnded);
        EXPECT_TRUE(undoButton()->isEnabled());

        undoButton()->click();
        EXPECT_TRUE(HostParameter::sameValue(value(c.id), c.before));
        // One undo empties the list, because the earlier cases ended with their edits undone.
        EXPECT_FALSE(undoButton()->isEnabled());
        EXPECT_TRUE(redoButton()->isEnabled());
        redoButton()->click();
        EXPECT_TRUE(HostParameter::sameValue(value(c.id), c.after));
        // Puts the default back for the next case and for the checks after the loop.
        undoButton()->click();
        host.drain();
        QApplication::processEvents();  // the rows catch up with the undo
    }
    EXPECT_EQ(widget<QSpinBox>(kInt)->value(), 3);
    EXPECT_DOUBLE_EQ(widget<QDoubleSpinBox>(kFloat)->value(), 0.5);
    EXPECT_FALSE(widget<QCheckBox>(kBool)->isChecked());
    EXPECT_EQ(widget<QComboBox>(kPopup)->currentIndex(), 0);
    // Every edit, undo and redo reached the plug-in.
    const auto changes = effect()->changesSoFar();
    for (std::uint32_t id : {kInt, kFloat, kBool, kPopup}) {
        // A case changes its parameter four times, by edit, undo, redo and undo, and Count has two
        // cases. The check asks only for three or more.
        EXPECT_GE(std::count_if(changes.begin(), changes.end(), [id](const Change& c) { return c.id == id; }), 3) << id;
    }
}

TEST_F(Inspector, ADragIsOneEditUndoneAsAWhole) {
    QSlider* level = widget<QSlider>(kFloat);
    // Pressing the knob starts the edit and releasing it ends the edit. The positions in between
    // are written at once, but there is nothing to undo until the release.
    level->setSliderDown(true);  // the knob is pressed
    for (int position : {100, 300, 600}) level->setSliderPosition(position);
    EXPECT_FALSE(undoButton()->isEnabled());
    level->setSliderDown(false);
    EXPECT_NEAR(std::get<double>(value(kFloat)), 0.1, 1e-12);  // -0.5 + 600/1000 of the slider range
    const auto events = instance->events();
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const HostEvent& e) { return e.kind == HostEvent::Kind::ParameterWritten; }),
              3);
    // Three positions give three writes inside a single group, so one undo goes back past all of
    // them to 0.5 and not to the value of position 300.
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const HostEvent& e) { return e.kind == HostEvent::Kind::UndoGroupStarted; }),
              1);
    undoButton()->click();
    EXPECT_DOUBLE_EQ(std::get<double>(value(kFloat)), 0.5);
    EXPECT_FALSE(instance->canUndo());
}

TEST_F(Inspector, RowsFollowValuesWrittenElsewhereWithoutWritingThemBack) {
    auto* set = instance->apiManager()->apiForProtocol<FxParameterSettingAPI_v5>();
    instance->clearEvents();
    // The writes come from another thread, which is joined at once, so all four are made before
    // the wait begins. The rows may still be behind then, as widgets may only be touched on the
    // thread that runs the application.
    std::thread([&] {
        set->setIntValue(6, kInt, host.currentTime());
        set->setFloatValue(-0.25, kFloat, host.currentTime());
        set->setBoolValue(true, kBool, host.currentTime());
        set->setIntValue(1, kPopup, host.currentTime());
    }).join();
    // The menu is written last, so the checks below take its row as the sign that the other rows
    // have caught up as well.
    ASSERT_TRUE(WaitUntil([&] { return widget<QComboBox>(kPopup)->currentIndex() == 1; }));
    EXPECT_EQ(widget<QSpinBox>(kInt)->value(), 6);
    EXPECT_EQ(widget<QSlider>(kInt)->value(), 6);
    EXPECT_DOUBLE_EQ(widget<QDoubleSpinBox>(kFloat)->value(), -0.25);
    // -0.25 lies a quarter of the way up the slider range of -0.5 to 0.5, which is 250 of 1000
    // steps.
    EXPECT_EQ(widget<QSlider>(kFloat)->value(), 250);
    EXPECT_TRUE(widget<QCheckBox>(kBool)->isChecked());
    // Showing a value is not an edit: only the four writes were made, each a step of the host's
    // undo (the plug-in wrote them outside any undo group), and the Undo button follows.
    const auto events = instance->events();
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const HostEvent& e) { return e.kind == HostEvent::Kind::ParameterWritten; }),
              4);
    EXPECT_EQ(instance->undoNames(), (std::vector<std::string>{"Count", "Level", "Switch", "Menu"}));
    EXPECT_TRUE(WaitUntil([&] { return undoButton()->isEnabled(); }));
}

TEST_F(Inspector, APushButtonRunsTheActionAndTellsTheViewer) {
    std::vector<std::uint32_t> pressed;
    // The handler refers to a local vector while the inspector lives on until TearDown, so no
    // press may follow once the test body has ended.
    inspector->setButtonHandler([&](std::uint32_t id) { pressed.push_back(id); });
    widget<QPushButton>(kButton)->click();
    // Drained before the checks, so that they do not depend on the action having run within the
    // click itself.
    host.drain();
    EXPECT_EQ(effect()->presses, 1);
    EXPECT_EQ(pressed, (std::vector<std::uint32_t>{kButton}));
}

TEST_F(Inspector, EnterPutsAValueInTheParametersWidget) {
    EXPECT_TRUE(inspector->enter(kInt, HostValue{8}));
    EXPECT_TRUE(inspector->enter(kPopup, HostValue{1}));
    EXPECT_EQ(std::get<int>(value(kInt)), 8);
    EXPECT_EQ(std::get<int>(value(kPopup)), 1);
    EXPECT_FALSE(inspector->enter(kHidden, HostValue{0.5}));  // not shown
    // C++ would convert a bool to an int, but here the value's kind has to match the parameter's.
    EXPECT_FALSE(inspector->enter(kInt, HostValue{true}));    // another kind
    // The menu has three entries, so the valid indexes are 0 to 2.
    EXPECT_FALSE(inspector->enter(kPopup, HostValue{3}));     // no such entry
}

// An inspector may go while service threads write: it is never told of a write afterwards.
TEST_F(Inspector, AnInspectorGoneWhileOthersWriteIsLeftAlone) {
    auto* set = instance->apiManager()->apiForProtocol<FxParameterSettingAPI_v5>();
    std::atomic<bool> stop{false};
    // The remainder keeps the written values at 0 to 9, within Count's limits. The stop flag is
    // atomic because this thread reads it while the test sets it.
    std::thread writer([&] {
        for (int i = 0; !stop; ++i) set->setIntValue(i % 10, kInt, host.currentTime());
    });
    // The fixture's own inspector is already observing, so the count is compared with this
    // starting value and not with zero.
    const std::size_t observers = instance->observerCount();  // the fixture's inspector's
    for (int round = 0; round < 20; ++round) {
        auto another = std::make_unique<HostInspector>(*instance);
        // The checks in this loop must not leave the test early, as a failed ASSERT would: the
        // writer would be destroyed while still joinable, which terminates the program.
        EXPECT_GT(instance->observerCount(), observers);
        QApplication::processEvents();
        another.reset();
        // Nothing of the gone inspector is left for a write to call (the host's removal waits for
        // a call in progress).
        EXPECT_EQ(instance->observerCount(), observers) << "round " << round;
        // Handles events queued while the second inspector was alive, so an update still aimed at
        // it would be run here.
        QApplication::processEvents();
    }
    // The writer uses the test's locals by reference, so it has to be stopped and joined before
    // they go out of scope.
    stop = true;
    writer.join();
}

}  // namespace
