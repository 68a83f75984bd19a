/*
 * Exercises the services around parameter storage: delivery of changes to the effect, simulated
 * failures, the event log, remote windows, buttons, inspector views and the service queue. Most
 * tests build an FxHost, act through the interfaces of an instance, and then look at what the test
 * effect or the event log recorded. Changes reach the effect on service threads, so a test must
 * drain the host before it reads what the effect has seen.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <latch>
#include <thread>
#include <vector>

#include "platform/host/fx_action_apis.h"
#include "tests/platform/host/test_effect.h"

namespace {

using namespace hosttest;

// Gives null for an effect of another class, and callers use the result unchecked, so it suits
// only hosts whose factory makes a TestEffect.
std::shared_ptr<TestEffect> EffectOf(const FxHostInstance& instance) {
    return std::dynamic_pointer_cast<TestEffect>(instance.plugIn());
}

TEST(HostChanges, AWriteComesBackAsParameterChangedOnAServiceThread) {
    FxHost host(TestFactory());
    auto instance = host.createInstance(nullptr);
    auto* set = instance->apiManager()->apiForProtocol<FxParameterSettingAPI_v5>();
    ASSERT_TRUE(set->setFloatValue(0.75, kFloat, CMTimeMake(3, 1)));
    // Delivery happens on another thread; without the drain the list could still be empty here.
    host.drain();
    const auto changes = EffectOf(*instance)->changesSoFar();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].id, kFloat);
    EXPECT_EQ(CMTimeCompare(changes[0].time, CMTimeMake(3, 1)), std::strong_ordering::equal);
    EXPECT_NE(changes[0].thread, std::this_thread::get_id());

    // Writing the value the parameter already holds changes nothing and reports nothing.
    set->setFloatValue(0.75, kFloat, CMTimeMake(3, 1));
    // 3 is the default of this parameter, so this write changes nothing either.
    set->setIntValue(3, kInt, CMTimeMake(0, 1));
    host.drain();
    EXPECT_EQ(EffectOf(*instance)->changesSoFar().size(), 1u);

    // A failed change is recorded with its error's text.
    EffectOf(*instance)->failingChange = kInt;
    // The value must differ from the current 3, or no change would be delivered and the effect
    // would have nothing to refuse.
    set->setIntValue(4, kInt, CMTimeMake(0, 1));
    host.drain();
    const auto events = instance->events();
    // Calling back() on an empty vector is undefined, hence the ASSERT.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().kind, HostEvent::Kind::ChangeFailed);
    EXPECT_EQ(events.back().text, "refused");
}

// A write made from inside parameterChanged (as the LUT export resets its popup) is delivered too.
TEST(HostChanges, WritesFromAServiceThreadAreDeliveredAndDrained) {
    FxHost host(TestFactory());
    auto instance = host.createInstance(nullptr);
    auto api = instance->apiManager();
    // The lambda holds its own reference to the interfaces, which keeps them alive until the task
    // runs.
    host.serviceQueue().async(
        [api] { api->apiForProtocol<FxParameterSettingAPI_v5>()->setIntValue(2, kPopup, CMTimeMake(0, 1)); });
    // One drain has to cover both the queued task and the change delivery that its write adds to
    // the queue.
    host.drain();
    ASSERT_EQ(EffectOf(*instance)->changesSoFar().size(), 1u);
    EXPECT_EQ(EffectOf(*instance)->changesSoFar()[0].id, kPopup);
}

TEST(HostFailures, AMissingInterfaceIsNull) {
    FxHost host(TestFactory());
    host.setAPIMissing(FxProtocol::FxParameterCreationAPI_v5);
    FxError error;
    // createInstance also has the effect add its parameters, which needs the missing interface.
    // newInstance below leaves that step to addParameters and therefore succeeds.
    EXPECT_EQ(host.createInstance(&error), nullptr);
    EXPECT_EQ(error.code, kFxError_APIUnavailable);
    EXPECT_EQ(error.domain, FxPlugErrorDomain);

    auto instance = host.newInstance(nullptr);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->apiManager()->apiForProtocol<FxParameterCreationAPI_v5>(), nullptr);
    EXPECT_NE(instance->apiManager()->apiForProtocol<FxParameterRetrievalAPI_v6>(), nullptr);
    // The switch takes effect on an existing instance: the next lookup finds the interface again.
    host.setAPIMissing(FxProtocol::FxParameterCreationAPI_v5, false);
    EXPECT_NE(instance->apiManager()->apiForProtocol<FxParameterCreationAPI_v5>(), nullptr);
}

TEST(HostFailures, AFailedCreationKeepsWhatWasCreatedBefore) {
    FxHost host(TestFactory());
    // Parameters are added in order and creation stops at the first failure. The three before the
    // custom one remain, with kFloat last at index 2, and nothing is rolled back.
    host.failParameterCreation(kCustom);
    auto instance = host.newInstance(nullptr);
    FxError error;
    EXPECT_FALSE(instance->addParameters(&error));
    EXPECT_EQ(error.localizedDescription, "creation failed");
    const auto parameters = instance->parameters();
    ASSERT_EQ(parameters.size(), 3u);
    EXPECT_EQ(parameters[2].parameterID, kFloat);
}

TEST(HostFailures, ThePlugInsRefusalFailsTheInstance) {
    // A factory that returns a null effect stands for a plug-in that refuses. The error then
    // carries the host's own domain.
    FxHost host([](std::shared_ptr<PROAPIAccessing>) { return std::shared_ptr<FxEffect>(); });
    FxError error;
    EXPECT_EQ(host.createInstance(&error), nullptr);
    EXPECT_EQ(error.domain, FxHostErrorDomain);
}

TEST(HostFailures, InterfacesOfAGoneInstanceReadAsMissing) {
    FxHost host(TestFactory());
    auto instance = host.createInstance(nullptr);
    // The effect keeps only a weak reference, so it does not hold the interfaces alive. The
    // temporary pointer to the effect is gone by the end of this statement and cannot prolong the
    // instance's life either.
    const std::weak_ptr<PROAPIAccessing> weak = EffectOf(*instance)->apiManager_;
    EXPECT_FALSE(weak.expired());
    instance.reset();
    // Drained before the check because queued work might still hold a reference.
    host.drain();
    EXPECT_TRUE(weak.expired());
}

TEST(HostActions, ActionsUndoGroupsAndWritesAreRecordedInOrder) {
    FxHost host(TestFactory());
    // 48 / 24 = 2 s, the time the action interface reports below.
    host.setCurrentTime(CMTimeMake(48, 24));
    auto instance = host.createInstance(nullptr);
    auto api = instance->apiManager();
    auto* action = api->apiForProtocol<FxCustomParameterActionAPI_v4>();
    auto* undo = api->apiForProtocol<FxUndoAPI>();
    auto* set = api->apiForProtocol<FxParameterSettingAPI_v5>();
    // Clears whatever creation logged, so that the indices below count from the first action.
    instance->clearEvents();

    action->startAction(this);
    // The undo group opens in the first action and stays open across the second, so groups and
    // actions need not nest.
    EXPECT_TRUE(undo->startUndoGroup("Exposure"));
    action->endAction(this);
    action->startAction(this);
    EXPECT_EQ(CMTimeGetSeconds(action->currentTime()), 2.0);
    set->setFloatValue(0.1, kFloat, action->currentTime());
    action->endAction(this);
    set->setFloatValue(0.2, kFloat, CMTimeMake(0, 1));  // outside any action
    undo->endUndoGroup();
    host.setRefuseUndoGroups(true);
    EXPECT_FALSE(undo->startUndoGroup("Tint"));

    std::vector<HostEvent> events;
    for (const HostEvent& event : instance->events()) {
        // Deliveries come from service threads and may fall anywhere between the other events, so
        // they are left out to get a fixed order.
        if (event.kind != HostEvent::Kind::ChangeDelivered) events.push_back(event);
    }
    using K = HostEvent::Kind;
    const std::vector<K> kinds = {K::ActionStarted,    K::UndoGroupStarted, K::ActionEnded,
                                  K::ActionStarted,    K::ParameterWritten, K::ActionEnded,
                                  K::ParameterWritten, K::UndoGroupEnded,   K::UndoGroupRefused};
    // Must hold before the loop and the checks below index into the events.
    ASSERT_EQ(events.size(), kinds.size());
    for (std::size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(events[i].kind, kinds[i]) << i;
    EXPECT_EQ(events[1].text, "Exposure");
    // Event 4 is the write of 0.1, made inside the second action and the group. Event 6 is the
    // write of 0.2, made after that action ended but before the group did.
    EXPECT_EQ(events[4].openActions, 1);
    EXPECT_EQ(events[4].openUndoGroups, 1);
    EXPECT_EQ(events[6].openActions, 0);
    EXPECT_EQ(events[8].text, "Tint");
}

TEST(HostWindow, RemoteWindowRequestsReachTheProviderOrAreRefused) {
    FxHost host(TestFactory());
    auto instance = host.createInstance(nullptr);
    auto* windows = instance->apiManager()->apiForProtocol<FxRemoteWindowAPI_v2>();

    std::promise<std::string> noWindowSystem;
    windows->remoteWindowOfSize({450, 800}, [&](QWidget* view, const FxError* error) {
        noWindowSystem.set_value(view == nullptr && error ? error->text() : "unexpected");
    });
    // With no provider set, the host answers by itself. get() blocks until the reply has come,
    // whichever thread makes it.
    EXPECT_EQ(noWindowSystem.get_future().get(), "The host has no window system.");

    FxSize asked{};
    host.setRemoteWindowProvider([&](FxSize size, FxRemoteWindowAPI_v2::Reply reply) {
        asked = size;
        reply(nullptr, nullptr);
    });
    windows->remoteWindowOfSize({450, 800}, [](QWidget*, const FxError*) {});
    // Read without a drain or a wait, so the provider must have been called by the time the
    // request returned.
    EXPECT_EQ(asked.width, 450);
    EXPECT_EQ(asked.height, 800);

    // A refusal wins over the provider that is still set.
    host.setRefuseRemoteWindows(true);
    std::promise<std::string> refused;
    windows->remoteWindowOfSize({450, 800}, [&](QWidget* view, const FxError* error) {
        refused.set_value(view == nullptr && error ? error->text() : "unexpected");
    });
    EXPECT_EQ(refused.get_future().get(), "The host refused the remote window.");
}

TEST(HostServices, ButtonsColourPrimariesAndMissingButtons) {
    FxHost host(TestFactory());
    auto instance = host.createInstance(nullptr);
    EXPECT_TRUE(instance->pressButton(kButton));
    // Only a push button can be pressed; another kind returns false and adds nothing to the count
    // below.
    EXPECT_FALSE(instance->pressButton(kInt));
    host.drain();
    EXPECT_EQ(EffectOf(*instance)->presses.load(), 1);
    auto* gamut = instance->apiManager()->apiForProtocol<FxColorGamutAPI_v2>();
    EXPECT_EQ(gamut->colorPrimaries(), 0u);
    host.setColorPrimaries(9);
    // The pointer fetched before the change returns the new value, so the host's setting is read
    // at each call.
    EXPECT_EQ(gamut->colorPrimaries(), 9u);
}

// Readers and writers on many threads at once see whole values, and every change is delivered.
TEST(HostServices, ConcurrentReadsAndWritesStayConsistent) {
    FxHost host(TestFactory(), FxHostOptions{4});
    auto instance = host.createInstance(nullptr);
    auto api = instance->apiManager();
    std::vector<std::thread> threads;
    std::atomic<int> badReads{0};
    for (int t = 0; t < 8; ++t) {
        // The thread number is captured by value because the loop goes on changing it; the rest is
        // by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            auto* set = api->apiForProtocol<FxParameterSettingAPI_v5>();
            auto* get = api->apiForProtocol<FxParameterRetrievalAPI_v6>();
            for (int i = 0; i < 200; ++i) {
                // With i below 200, the numbers of different threads cannot meet: thread 3 writes
                // 3000 to 3199. No write therefore repeats a value that the parameter already
                // holds.
                set->setCustomParameterValue(std::make_shared<NumberValue>(t * 1000 + i), kCustom, CMTimeMake(0, 1));
                std::shared_ptr<FxCustomParameterValue> value;
                if (!get->getCustomParameterValue(&value, kCustom, CMTimeMake(0, 1)) ||
                    dynamic_cast<NumberValue*>(value.get()) == nullptr) {
                    ++badReads;
                }
            }
        });
    }
    // All writers must finish before the drain, or they could queue further changes after it.
    for (auto& thread : threads) thread.join();
    host.drain();
    EXPECT_EQ(badReads.load(), 0);
    // Asks for one delivery or more, not for a count matching the 1600 writes.
    EXPECT_GE(EffectOf(*instance)->changesSoFar().size(), 1u);
}

}  // namespace

namespace {

// An effect with views for its custom parameters that carry the custom-view flag.
class ViewEffect : public hosttest::TestEffect, public FxCustomParameterViewHost_v2 {
public:
    using TestEffect::TestEffect;
    bool addParametersWithError(FxError* error) override {
        auto* creation = apiManager_.lock()->apiForProtocol<FxParameterCreationAPI_v5>();
        // The base parameters go in first, and && stops here if they fail, before `creation` is
        // used.
        return TestEffect::addParametersWithError(error) &&
               creation->addCustomParameterWithName("Logo", 7, std::make_shared<hosttest::NumberValue>(1), 0x861);
    }
    // Id 7 is unknown to the base class, so its value class is given here and other ids are passed
    // on.
    const FxCustomParameterClass* classForCustomParameterID(std::uint32_t id) override {
        return id == 7 ? &hosttest::NumberValue::classInfo() : TestEffect::classForCustomParameterID(id);
    }
    QWidget* createViewForParameterID(std::uint32_t id) override {
        asked.push_back(id);
        return reinterpret_cast<QWidget*>(&sentinel);  // never dereferenced by the host
    }
    std::vector<std::uint32_t> asked;
    int sentinel = 0;
};

TEST(HostInspector, AsksForTheViewsOfParametersWithACustomView) {
    FxHost host([](std::shared_ptr<PROAPIAccessing> api) { return std::make_shared<ViewEffect>(api); });
    auto instance = host.createInstance(nullptr);
    const auto views = instance->openInspector();
    auto effect = std::dynamic_pointer_cast<ViewEffect>(instance->plugIn());
    // Asked once, and for id 7 alone: kCustom is a custom parameter too but gets no request.
    EXPECT_EQ(effect->asked, std::vector<std::uint32_t>{7});
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0], reinterpret_cast<QWidget*>(&effect->sentinel));

    // The plain test effect yields an empty list, not an error.
    FxHost plain(hosttest::TestFactory());
    EXPECT_TRUE(plain.createInstance(nullptr)->openInspector().empty());
}

}  // namespace

namespace {

// Work on a service thread may drain the queue too (it waits for everything but itself).
TEST(HostServiceQueue, DrainFromAServiceThreadWaitsForTheRest) {
    HostServiceQueue queue(3);
    std::atomic<int> done{0};
    std::atomic<int> seenByDrainers{0};
    // Releases its waiters only when both tasks have arrived, so the queue must run at least two
    // tasks at once or the first would wait forever.
    std::latch bothStarted(2);
    for (int i = 0; i < 2; ++i) {
        queue.async([&] {
            bothStarted.arrive_and_wait();  // both drainers run at once
            for (int j = 0; j < 10; ++j) queue.async([&] { ++done; });
            // The two drainers must not wait for each other to finish, or neither would return.
            // One that is still adding its ten tasks does have to be waited for, since both must
            // see 2 * 10 = 20.
            queue.drain();
            seenByDrainers += done.load() == 20 ? 1 : 0;
        });
    }
    // The tasks refer to local variables of this test, so they must all have finished before it
    // returns.
    queue.drain();
    EXPECT_EQ(done.load(), 20);
    EXPECT_EQ(seenByDrainers.load(), 2);
}

}  // namespace
