// The host's undo history as the effect's own window meets it: the plug-in's writes inside an undo
// group are one step named after the group, a write outside any group is a step of its own, the
// inspector's edits take their places in the same history, and a write made while answering a
// change belongs to the step that made the change. Undo and redo write every parameter a step
// wrote and deliver the changes; the history holds together when several threads write.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/fx_action_apis.h"
#include "tests/platform/host/test_effect.h"

namespace {

using namespace hosttest;

class UndoHistory : public ::testing::Test {
protected:
    void SetUp() override {
        instance = host.createInstance(nullptr);
        ASSERT_TRUE(instance);
        set = instance->apiManager()->apiForProtocol<FxParameterSettingAPI_v5>();
        undo = instance->apiManager()->apiForProtocol<FxUndoAPI>();
        ASSERT_TRUE(set && undo);
    }
    std::shared_ptr<TestEffect> effect() const { return std::dynamic_pointer_cast<TestEffect>(instance->plugIn()); }
    CMTime now() const { return host.currentTime(); }
    int count() const { return std::get<int>(*instance->valueAt(kInt, now())); }
    double level() const { return std::get<double>(*instance->valueAt(kFloat, now())); }
    bool on() const { return std::get<bool>(*instance->valueAt(kBool, now())); }
    double number() const {
        const auto value = std::get<HostCustomValue>(*instance->valueAt(kCustom, now()));
        return dynamic_cast<const NumberValue&>(*value.decoded).value();
    }
    std::size_t delivered(std::uint32_t id) const {
        std::size_t n = 0;
        for (const Change& change : effect()->changesSoFar()) n += change.id == id;
        return n;
    }

    FxHost host{TestFactory()};
    std::shared_ptr<FxHostInstance> instance;
    FxParameterSettingAPI_v5* set = nullptr;
    FxUndoAPI* undo = nullptr;
};

TEST_F(UndoHistory, AGroupOfThePlugInIsOneStepOverEveryParameterItWrote) {
    int told = 0;
    instance->addHistoryObserver([&] { ++told; });
    ASSERT_TRUE(undo->startUndoGroup("Levels"));
    for (double value : {0.6, 0.7, 0.8}) set->setFloatValue(value, kFloat, now());
    set->setIntValue(9, kInt, now());
    set->setCustomParameterValue(std::make_shared<NumberValue>(5.0), kCustom, now());
    EXPECT_FALSE(instance->canUndo());  // not while the group is open
    EXPECT_FALSE(instance->undo());
    undo->endUndoGroup();
    EXPECT_GE(told, 2);  // opened and closed
    EXPECT_EQ(instance->undoNames(), std::vector<std::string>{"Levels"});

    host.drain();
    const std::size_t levelChanges = delivered(kFloat);
    ASSERT_TRUE(instance->undo());
    EXPECT_DOUBLE_EQ(level(), 0.5);  // the value before the first write
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(number(), 2.0);
    EXPECT_FALSE(instance->canUndo());
    EXPECT_TRUE(instance->canRedo());
    host.drain();
    EXPECT_EQ(delivered(kFloat), levelChanges + 1);  // the plug-in hears of the undo
    EXPECT_EQ(delivered(kCustom), 2u);

    ASSERT_TRUE(instance->redo());
    EXPECT_DOUBLE_EQ(level(), 0.8);  // the value after the last write
    EXPECT_EQ(count(), 9);
    EXPECT_EQ(number(), 5.0);
    EXPECT_FALSE(instance->canRedo());
}

TEST_F(UndoHistory, WindowAndInspectorEditsShareOneHistoryInOrder) {
    ASSERT_TRUE(instance->edit(kInt, HostValue{7}));  // the inspector
    ASSERT_TRUE(undo->startUndoGroup("Saturation"));  // a drag in the effect's window
    set->setFloatValue(0.1, kFloat, now());
    set->setFloatValue(0.2, kFloat, now());
    undo->endUndoGroup();
    set->setBoolValue(true, kBool, now());  // a reset button: no group
    set->setBoolValue(true, kBool, now());  // writes the value it holds: no step
    EXPECT_EQ(instance->undoNames(), (std::vector<std::string>{"Count", "Saturation", "Switch"}));

    ASSERT_TRUE(instance->undo());
    EXPECT_FALSE(on());
    EXPECT_DOUBLE_EQ(level(), 0.2);
    ASSERT_TRUE(instance->undo());
    EXPECT_DOUBLE_EQ(level(), 0.5);
    EXPECT_EQ(count(), 7);
    ASSERT_TRUE(instance->undo());
    EXPECT_EQ(count(), 3);
    EXPECT_FALSE(instance->undo());

    ASSERT_TRUE(instance->redo());
    EXPECT_EQ(count(), 7);
    // A new step from the window forgets what was undone.
    set->setIntValue(1, kInt, now());
    EXPECT_FALSE(instance->canRedo());
    EXPECT_EQ(instance->undoNames(), (std::vector<std::string>{"Count", "Count"}));
}

TEST_F(UndoHistory, GroupsThatChangeNothingNestOrAreRefused) {
    // Dragged away and back: no step.
    ASSERT_TRUE(undo->startUndoGroup("Exposure"));
    set->setFloatValue(0.9, kFloat, now());
    set->setFloatValue(0.5, kFloat, now());
    undo->endUndoGroup();
    EXPECT_FALSE(instance->canUndo());

    // A group opened inside another joins it; an end without a start changes nothing.
    ASSERT_TRUE(undo->startUndoGroup("ColorWheels"));
    set->setFloatValue(0.3, kFloat, now());
    ASSERT_TRUE(undo->startUndoGroup("Inner"));
    set->setIntValue(4, kInt, now());
    undo->endUndoGroup();
    EXPECT_FALSE(instance->canUndo());
    undo->endUndoGroup();
    undo->endUndoGroup();
    EXPECT_EQ(instance->undoNames(), std::vector<std::string>{"ColorWheels"});

    // A refused group collects nothing: each write is a step of its own.
    host.setRefuseUndoGroups(true);
    EXPECT_FALSE(undo->startUndoGroup("Tint"));
    set->setFloatValue(0.0, kFloat, now());
    set->setIntValue(8, kInt, now());
    EXPECT_EQ(instance->undoNames(), (std::vector<std::string>{"ColorWheels", "Level", "Count"}));
}

// An effect that puts a popup back when it is chosen (as choosing a LUT size starts an export and
// shows "Select Size" again): the answer joins the step of the choice, so the choice leaves no
// step to undo that would run it again; an answer that changes another parameter is undone with it.
TEST_F(UndoHistory, AWriteAnsweringAChangeJoinsTheStepThatMadeIt) {
    effect()->answer = [](PROAPIAccessing& api, std::uint32_t id, CMTime time) {
        auto* setting = api.apiForProtocol<FxParameterSettingAPI_v5>();
        bool switched = false;
        if (id == kPopup) setting->setIntValue(0, kPopup, time);
        if (id == kBool && api.apiForProtocol<FxParameterRetrievalAPI_v6>()->getBoolValue(&switched, kBool, time) &&
            switched)
            setting->setIntValue(10, kInt, time);
    };
    ASSERT_TRUE(instance->edit(kFloat, HostValue{0.25}));
    ASSERT_TRUE(instance->edit(kPopup, HostValue{2}));
    host.drain();
    EXPECT_EQ(std::get<int>(*instance->valueAt(kPopup, now())), 0);
    EXPECT_EQ(instance->undoNames(), std::vector<std::string>{"Level"});

    set->setBoolValue(true, kBool, now());
    host.drain();
    EXPECT_EQ(count(), 10);
    EXPECT_EQ(instance->undoNames(), (std::vector<std::string>{"Level", "Switch"}));
    ASSERT_TRUE(instance->undo());
    host.drain();
    EXPECT_FALSE(on());
    EXPECT_EQ(count(), 3);
    ASSERT_TRUE(instance->redo());
    host.drain();
    EXPECT_EQ(count(), 10);
    EXPECT_FALSE(instance->canRedo());  // the answer to the redo made no new step
}

// A window's groups on one thread, writes outside groups on another, undo and redo on a third:
// every step stays whole, so undoing everything afterwards gives back the first values.
TEST_F(UndoHistory, TheHistoryHoldsWhenSeveralThreadsWrite) {
    std::atomic<bool> stop{false};
    std::thread window([&] {
        for (int i = 0; !stop; ++i) {
            if (!undo->startUndoGroup("Level")) continue;
            for (int step = 1; step <= 3; ++step) set->setFloatValue(0.1 * ((i + step) % 9), kFloat, now());
            undo->endUndoGroup();
        }
    });
    std::thread service([&] {
        for (int i = 0; !stop; ++i) set->setIntValue(i % 11, kInt, now());
    });
    std::mt19937 random(7);
    for (int i = 0; i < 2000; ++i) {
        if (random() % 3 == 0)
            instance->redo();
        else
            instance->undo();
    }
    stop = true;
    window.join();
    service.join();
    while (instance->undo()) {}
    EXPECT_EQ(count(), 3);
    EXPECT_DOUBLE_EQ(level(), 0.5);
    host.drain();
}

}  // namespace
