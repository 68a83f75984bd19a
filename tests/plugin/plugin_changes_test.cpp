/*
 * Follows a parameter change from the host's setting interface, through the plug-in's
 * parameterChanged, to the setter called on the controller in the global record. A recording
 * controller notes each call with its value, mode and curve. Alongside that, the tests watch the
 * plug-in's histogram request, a flag that takeHistogramRequest reads and clears and
 * histogramDataDirty only reads. Writes made through the host need host.drain() before their
 * effects are checked, while direct calls to parameterChanged are checked at once.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/host/fx_parameter_apis.h"
#include "state_record/value_holders/fx_curve.h"
#include "state_record/value_holders/spline_curve_data2.h"
#include "tests/plugin/plugin_test_support.h"

namespace {

using namespace plugintest;

// Gives each test one live instance, with its changes already delivered, its recorder empty and no
// histogram request pending.
class PlugInChanges : public ::testing::Test {
protected:
    void SetUp() override {
        // The controller goes in before the instance exists, so whatever creation sends lands in
        // the recorder and is cleared below.
        EmptyGlobalRecord()->controller.store(controller);
        instance = host.createInstance(nullptr);
        ASSERT_NE(instance, nullptr);
        plugIn = PlugInOf(*instance);
        set = instance->apiManager()->apiForProtocol<FxParameterSettingAPI_v5>();
        // Draining must come first: a change still queued from creation could otherwise arrive
        // after the two resets and be counted as the test's own.
        host.drain();
        plugIn->takeHistogramRequest();
        controller->clear();
    }
    // The global record outlives the fixture, so the controller is taken out to keep later tests
    // from reaching this one's recorder.
    void TearDown() override { EmptyGlobalRecord()->controller.store(nullptr); }

    // Declared first and so destroyed last, after the instance and plug-in made from it.
    FxHost host{HuevistaFactory()};
    std::shared_ptr<RecordingController> controller = std::make_shared<RecordingController>();
    std::shared_ptr<FxHostInstance> instance;
    std::shared_ptr<FxHuevistaPlugIn> plugIn;
    // Raw pointer obtained from the instance's API manager; use it only while instance is held.
    FxParameterSettingAPI_v5* set = nullptr;
};

// Each parameter's new value reaches its own setter, through the host's change delivery.
TEST_F(PlugInChanges, EveryParameterReachesItsSetter) {
    // Selects which typed setting call writes the value; the table keeps all values as doubles,
    // with 0 and 1 for Bool.
    enum Kind { Int, Bool, Float };
    struct Case {
        std::uint32_t id;
        Kind kind;
        double value;
        const char* setter;
    } cases[] = {
        {3, Int, 17, "setSrcCamera"},
        {4, Bool, 0, "setSrcRange"},
        {5, Int, 23, "setTgtCamera"},
        {6, Bool, 0, "setTgtRange"},
        {7, Float, 1.5, "setExposure"},
        {8, Float, -250.5, "setTemperature"},
        {9, Float, 12.5, "setTint"},
        {10, Bool, 1, "setUseCST"},
        {11, Bool, 1, "setUseOutputTx"},
        {12, Int, 1, "setFalseColorType"},
        {13, Int, 4, "setFalseColorIndex"},
        {15, Float, -1.25, "setCCShadHue"},
        {16, Float, 0.3, "setCCShadAmt"},
        {17, Float, 2.5, "setCCMidHue"},
        {18, Float, 0.4, "setCCMidAmt"},
        {19, Float, -0.5, "setCCHighHue"},
        {20, Float, 0.6, "setCCHighAmt"},
        {21, Float, 0.45, "setLift"},
        {22, Float, 0.55, "setGamma"},
        {23, Float, 0.65, "setGain"},
        {24, Float, 150, "setSaturation"},
        {25, Float, 0.05, "setBlack"},
        {26, Float, 0.45, "setMid"},
        {27, Float, 0.95, "setWhite"},
        {41, Int, 2, "setProjColorSpaceIndex"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setter);
        // Emptied for each case, so the count of one below also proves that no other setter was
        // called along the way.
        controller->clear();
        const CMTime time = CMTimeMake(0, 1);
        bool written = false;
        if (c.kind == Int) written = set->setIntValue(static_cast<int>(c.value), c.id, time);
        if (c.kind == Bool) written = set->setBoolValue(c.value != 0, c.id, time);
        if (c.kind == Float) written = set->setFloatValue(c.value, c.id, time);
        ASSERT_TRUE(written);
        host.drain();
        const auto calls = controller->calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].setter, c.setter);
        EXPECT_EQ(calls[0].value, c.value);
        // Taking the request also clears it, so each case has to raise it anew.
        EXPECT_TRUE(plugIn->takeHistogramRequest());
    }
}

// The id gives both the setter and the mode: 28 to 31 go to setCurve with modes 0 to 3, and 32 to
// 34 to setHSLCurve with modes 0 to 2. Id 33, for example, arrives as setHSLCurve with mode 1.
TEST_F(PlugInChanges, CurvesGoWithTheirModes) {
    SplineCurveInfo curve;
    SplineCurveData2::ResetSplineType(&curve, 0);
    curve.x[2] = 0.5;
    curve.y[2] = 0.7;
    for (std::uint32_t id = 28; id <= 34; ++id) {
        controller->clear();
        ASSERT_TRUE(set->setCustomParameterValue(FxCurve::initWithCurve(&curve), id, CMTimeMake(0, 1)));
        host.drain();
        const auto calls = controller->calls();
        ASSERT_EQ(calls.size(), 1u) << id;
        EXPECT_EQ(calls[0].setter, id <= 31 ? "setCurve" : "setHSLCurve");
        EXPECT_EQ(calls[0].mode, id <= 31 ? int(id - 28) : int(id - 32));
        EXPECT_TRUE(SplineCurveData2::Equal(&calls[0].curve, &curve));
    }
}

TEST_F(PlugInChanges, ParametersWithoutSetterSendNothingButAskForAHistogram) {
    // These ids are passed straight to the plug-in, with no value written, so even 999 gets there.
    for (std::uint32_t id : {1u, 2u, 35u, 38u, 14u, 999u}) {
        FxError error;
        EXPECT_TRUE(plugIn->parameterChanged(id, CMTimeMake(0, 1), &error)) << id;
        EXPECT_TRUE(plugIn->takeHistogramRequest()) << id;
    }
    EXPECT_TRUE(controller->calls().empty());
}

TEST_F(PlugInChanges, ChoosingAnExportSizeAsksForNoHistogram) {
    ASSERT_TRUE(plugIn->parameterChanged(40, CMTimeMake(0, 1), nullptr));
    // SetUp took any earlier request, so a set flag here could only come from this change.
    EXPECT_FALSE(plugIn->histogramDataDirty());
    EXPECT_TRUE(controller->calls().empty());
}

TEST_F(PlugInChanges, WithoutAControllerTheValueIsLostAndTheChangeStillSucceeds) {
    // Only the global record lets go of the controller; the fixture still holds it, so its empty
    // call list can be checked afterwards.
    EmptyGlobalRecord()->controller.store(nullptr);
    ASSERT_TRUE(set->setFloatValue(2.0, 7, CMTimeMake(0, 1)));
    host.drain();
    EXPECT_TRUE(controller->calls().empty());
    EXPECT_TRUE(plugIn->takeHistogramRequest());
    // The setting call's own result does not tell how delivery went, so the instance's events are
    // searched for a failed change.
    for (const HostEvent& event : instance->events()) EXPECT_NE(event.kind, HostEvent::Kind::ChangeFailed);
}

// With either interface missing, the change fails before it asks for a histogram.
TEST_F(PlugInChanges, MissingInterfacesAreCode14) {
    struct Case {
        FxProtocol missing;
        const char* description;
    } cases[] = {
        {FxProtocol::FxParameterRetrievalAPI_v6, "FxParameterRetrievalAPI_v6 not available!"},
        {FxProtocol::FxParameterSettingAPI_v5, "FxParameterSettingAPI_v5 not available!"},
    };
    for (const Case& c : cases) {
        host.setAPIMissing(c.missing);
        FxError error;
        EXPECT_FALSE(plugIn->parameterChanged(7, CMTimeMake(0, 1), &error));
        EXPECT_EQ(error.domain, FxPlugErrorDomain);
        EXPECT_EQ(error.code, 14);
        EXPECT_EQ(error.localizedDescription, c.description);
        EXPECT_FALSE(plugIn->histogramDataDirty());
        // A null error pointer is allowed; the failure is then told by the return value alone.
        EXPECT_FALSE(plugIn->parameterChanged(7, CMTimeMake(0, 1), nullptr));
        // Restored so that the next case runs with a single interface missing and gets its own
        // description.
        host.setAPIMissing(c.missing, false);
    }
}

TEST_F(PlugInChanges, AReadThatFailsSendsNothing) {
    // A plug-in asked about a parameter the host does not have: nothing is read, the change
    // still succeeds and asks for a histogram.
    FxHost otherHost([](std::shared_ptr<PROAPIAccessing> api) { return FxHuevistaPlugIn::initWithAPIManager(api); });
    auto bare = otherHost.newInstance(nullptr);  // no parameters created
    auto barePlugIn = PlugInOf(*bare);
    // Clears any request left from construction, so the flag checked at the end belongs to the
    // change below.
    barePlugIn->takeHistogramRequest();
    EXPECT_TRUE(barePlugIn->parameterChanged(9, CMTimeMake(0, 1), nullptr));
    EXPECT_TRUE(controller->calls().empty());
    EXPECT_TRUE(barePlugIn->histogramDataDirty());
}

// A host that gives no object for a curve: the window is sent a curve of twenty zeros.
class NoCurveAPIs : public PROAPIAccessing, public FxParameterRetrievalAPI_v6, public FxParameterSettingAPI_v5 {
public:
    FxHostAPI* apiForProtocol(FxProtocol protocol) override {
        // Each interface is a separate base of this object, so the cast picks the one that
        // implements the protocol asked for.
        if (protocol == FxProtocol::FxParameterRetrievalAPI_v6) return static_cast<FxParameterRetrievalAPI_v6*>(this);
        if (protocol == FxProtocol::FxParameterSettingAPI_v5) return static_cast<FxParameterSettingAPI_v5*>(this);
        return nullptr;
    }
    bool getIntValue(int*, std::uint32_t, CMTime) override { return false; }
    bool getBoolValue(bool*, std::uint32_t, CMTime) override { return false; }
    bool getFloatValue(double*, std::uint32_t, CMTime) override { return false; }
    bool getCustomParameterValue(std::shared_ptr<FxCustomParameterValue>* value, std::uint32_t, CMTime) override {
        // Reports success with an empty pointer. This differs from a failed read, which sends the
        // controller nothing: here the plug-in goes on and sends a zeroed curve.
        value->reset();
        return true;
    }
    bool setIntValue(int, std::uint32_t, CMTime) override { return false; }
    bool setBoolValue(bool, std::uint32_t, CMTime) override { return false; }
    bool setFloatValue(double, std::uint32_t, CMTime) override { return false; }
    bool setCustomParameterValue(std::shared_ptr<const FxCustomParameterValue>, std::uint32_t, CMTime) override {
        return false;
    }
};

TEST_F(PlugInChanges, ANilCurveIsSentAsZeros) {
    // Held in a local declared before the plug-in, so the interfaces outlive it.
    auto apis = std::make_shared<NoCurveAPIs>();
    FxHuevistaPlugIn bare(std::static_pointer_cast<PROAPIAccessing>(apis));
    EXPECT_TRUE(bare.parameterChanged(29, CMTimeMake(0, 1), nullptr));
    const auto calls = controller->calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].setter, "setCurve");
    // Id 29 is the second curve, so its mode is 29 - 28 = 1.
    EXPECT_EQ(calls[0].mode, 1);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(calls[0].curve.x[i], 0.0);
        EXPECT_EQ(calls[0].curve.y[i], 0.0);
    }
}

// Changes on service threads and renders taking the histogram request at the same time.
TEST_F(PlugInChanges, TheHistogramRequestIsSafeAcrossThreads) {
    std::atomic<bool> done{false};
    std::atomic<int> taken{0};
    std::thread render([&] {
        while (!done) taken += plugIn->takeHistogramRequest() ? 1 : 0;
    });
    std::vector<std::thread> changes;
    for (int t = 0; t < 4; ++t) {
        changes.emplace_back([&, t] {
            // Calls the plug-in directly with ids 7 to 10, bypassing the host's queue, so the
            // calls can overlap.
            for (int i = 0; i < 100; ++i) plugIn->parameterChanged(7 + t, CMTimeMake(i, 1), nullptr);
        });
    }
    for (auto& thread : changes) thread.join();
    // Set only after all changes have ended; the render thread may then leave its loop without
    // taking the last request.
    done = true;
    render.join();
    // Adds a request still pending to those taken. The 400 changes may merge into as few as one,
    // so only a lower bound holds.
    EXPECT_GE(taken.load() + (plugIn->histogramDataDirty() ? 1 : 0), 1);
}

}  // namespace
