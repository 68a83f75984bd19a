// A user's edits in the host's inspector: written through the host as undo steps, undone and
// redone, and the observers that tell an inspector of every write, whoever made it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/platform/host/test_effect.h"

namespace {

using namespace hosttest;

using Kind = HostEvent::Kind;

int IntOf(const FxHostInstance& instance, std::uint32_t id) {
    return std::get<int>(*instance.valueAt(id, instance.host().currentTime()));
}

double FloatOf(const FxHostInstance& instance, std::uint32_t id) {
    return std::get<double>(*instance.valueAt(id, instance.host().currentTime()));
}

std::vector<Kind> KindsOf(const std::vector<HostEvent>& events) {
    std::vector<Kind> kinds;
    for (const HostEvent& event : events) {
        if (event.kind != Kind::ChangeDelivered) kinds.push_back(event.kind);  // delivered later, on a service thread
    }
    return kinds;
}

class UserEdits : public ::testing::Test {
protected:
    void SetUp() override {
        instance = host.createInstance(nullptr);
        ASSERT_TRUE(instance);
    }
    std::shared_ptr<TestEffect> effect() const { return std::dynamic_pointer_cast<TestEffect>(instance->plugIn()); }

    FxHost host{TestFactory()};
    std::shared_ptr<FxHostInstance> instance;
};

TEST_F(UserEdits, AnEditIsAnUndoGroupNamedAfterTheParameterAndReachesThePlugIn) {
    ASSERT_TRUE(instance->edit(kInt, HostValue{7}));
    EXPECT_EQ(IntOf(*instance, kInt), 7);
    const auto events = instance->events();
    ASSERT_EQ(KindsOf(events),
              (std::vector<Kind>{Kind::UndoGroupStarted, Kind::ParameterWritten, Kind::UndoGroupEnded}));
    EXPECT_EQ(events[0].text, "Count");
    EXPECT_EQ(events[1].openUndoGroups, 1);
    EXPECT_EQ(events[1].openActions, 0);
    host.drain();
    ASSERT_EQ(effect()->changesSoFar().size(), 1u);
    EXPECT_EQ(effect()->changesSoFar()[0].id, kInt);
}

TEST_F(UserEdits, UndoRestoresTheValueBeforeAndRedoTheValueAfter) {
    ASSERT_TRUE(instance->edit(kFloat, HostValue{0.25}));
    ASSERT_TRUE(instance->edit(kInt, HostValue{9}));
    EXPECT_FALSE(instance->canRedo());

    ASSERT_TRUE(instance->undo());
    EXPECT_EQ(IntOf(*instance, kInt), 3);
    EXPECT_DOUBLE_EQ(FloatOf(*instance, kFloat), 0.25);
    ASSERT_TRUE(instance->undo());
    EXPECT_DOUBLE_EQ(FloatOf(*instance, kFloat), 0.5);
    EXPECT_FALSE(instance->undo());  // nothing left
    ASSERT_TRUE(instance->redo());
    EXPECT_DOUBLE_EQ(FloatOf(*instance, kFloat), 0.25);

    // The undo was written through the host: recorded, and delivered to the plug-in.
    const auto events = instance->events();
    const auto undone =
        std::find_if(events.begin(), events.end(), [](const HostEvent& e) { return e.kind == Kind::EditUndone; });
    ASSERT_NE(undone, events.end());
    EXPECT_EQ(undone->text, "Count");
    EXPECT_EQ((undone + 1)->kind, Kind::ParameterWritten);
    host.drain();
    EXPECT_EQ(effect()->changesSoFar().size(), 5u);  // two edits, two undos, one redo

    // A new edit forgets what was undone.
    ASSERT_TRUE(instance->undo());
    ASSERT_TRUE(instance->edit(kBool, HostValue{true}));
    EXPECT_FALSE(instance->canRedo());
}

TEST_F(UserEdits, AHeldSliderIsOneEditAndAnEditThatChangesNothingLeavesNoStep) {
    ASSERT_TRUE(instance->beginEdit(kFloat));
    EXPECT_FALSE(instance->canUndo());  // not while the slider is held
    for (double value : {0.6, 0.7, 5.0}) EXPECT_TRUE(instance->edit(kFloat, HostValue{value}));
    EXPECT_FALSE(instance->edit(kInt, HostValue{4}));  // another parameter waits for the release
    EXPECT_FALSE(instance->beginEdit(kInt));
    instance->endEdit();
    EXPECT_DOUBLE_EQ(FloatOf(*instance, kFloat), 1.0);  // clamped to the limits
    ASSERT_TRUE(instance->undo());
    EXPECT_DOUBLE_EQ(FloatOf(*instance, kFloat), 0.5);
    EXPECT_FALSE(instance->canUndo());

    // Dragged away and back, or set to the value it holds: no step.
    ASSERT_TRUE(instance->beginEdit(kFloat));
    instance->edit(kFloat, HostValue{0.9});
    instance->edit(kFloat, HostValue{0.5});
    instance->endEdit();
    ASSERT_TRUE(instance->edit(kInt, HostValue{3}));
    EXPECT_FALSE(instance->canUndo());
}

TEST_F(UserEdits, WhatTheInspectorCannotEdit) {
    struct Case {
        const char* what;
        std::uint32_t id;
        HostValue value;
    };
    // clang-format off
    const Case cases[] = {
        {"a push button", kButton, HostValue{1}},
        {"a custom value", kCustom, HostValue{1}},
        {"an unknown id", 99, HostValue{1}},
        {"a value of another kind", kInt, HostValue{2.0}},
        {"a NaN", kFloat, HostValue{std::nan("")}},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_FALSE(instance->edit(c.id, c.value)) << c.what;
    }
    EXPECT_FALSE(instance->canUndo());
    EXPECT_EQ(IntOf(*instance, kInt), 3);
}

TEST_F(UserEdits, ObserversHearOfChangedValuesFromAnyWriterUntilRemoved) {
    std::vector<std::uint32_t> heard;
    std::mutex lock;
    const int observer = instance->addValueObserver([&](std::uint32_t id) {
        std::lock_guard<std::mutex> guard(lock);
        heard.push_back(id);
    });
    auto* set = instance->apiManager()->apiForProtocol<FxParameterSettingAPI_v5>();
    set->setIntValue(5, kInt, host.currentTime());
    set->setIntValue(5, kInt, host.currentTime());  // no change, nothing to hear
    std::thread([&] { set->setBoolValue(true, kBool, host.currentTime()); }).join();
    instance->edit(kFloat, HostValue{0.1});
    instance->undo();
    instance->removeValueObserver(observer);
    set->setIntValue(6, kInt, host.currentTime());
    EXPECT_EQ(heard, (std::vector<std::uint32_t>{kInt, kBool, kFloat, kFloat}));
}

// Removing an observer while other threads write: once removal returns, the observer is never
// called again (an inspector going away relies on it).
TEST_F(UserEdits, RemovingAnObserverWaitsForACallInProgress) {
    auto* set = instance->apiManager()->apiForProtocol<FxParameterSettingAPI_v5>();
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int i = 0; !stop; ++i) set->setIntValue(i % 10, kInt, host.currentTime());
    });
    for (int round = 0; round < 200; ++round) {
        auto alive = std::make_shared<std::atomic<bool>>(true);
        std::atomic<int> callsAfterRemoval{0};
        const int observer = instance->addValueObserver([alive, &callsAfterRemoval](std::uint32_t) {
            if (!*alive) ++callsAfterRemoval;
        });
        std::this_thread::yield();
        instance->removeValueObserver(observer);
        *alive = false;
        std::this_thread::yield();
        EXPECT_EQ(callsAfterRemoval, 0);
    }
    stop = true;
    writer.join();
}

}  // namespace
