// The window controller against a recording host: what reaches the host for each edit, the undo
// groups of drags, the queued display of host values, the full refresh and the attachment.
#include "window/popup_controller.h"
#include "global_record/camera_records.h"
#include "global_record/global_data.h"
#include "platform/log/shr_log.h"
#include "platform/ui/main_queue.h"
#include "state_record/value_holders/spline_curve_data2.h"
#include "tests/window/qt_test_environment.h"
#include "tests/window/recording_host.h"
#include "window/camera_advanced_panel.h"
#include "window/camera_selector_panel.h"
#include "window/camera_settings_panel.h"
#include "window/color_correction_panel.h"
#include "window/curve_panel.h"
#include "window/histogram_view.h"
#include "window/hsl_curve_panel.h"
#include "window/levels_panel.h"
#include "window/popup_view.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <thread>

namespace {

using Events = std::vector<std::string>;

// Each test starts with its own temporary log file, a controller built without a global record and
// one recording host. The fixture's shared pointer is the only lasting strong reference to that
// host, so a test can end the host's life by resetting it. The raw panel pointer comes from the
// controller and is usable only while that controller lives.
class ControllerTest : public ::testing::Test {
protected:
    // The log is reset before it gets its new file name, so no state from an earlier test reaches
    // this file. A failed assertion here makes the framework skip the test body, which would
    // otherwise use a null controller and view.
    void SetUp() override {
        ASSERT_TRUE(logDir.isValid());
        shrResetLogForTesting();
        shrSetLogFileName(logDir.filePath("window.log").toLocal8Bit().constData());
        controller = PopupController::initWithNibName(nullptr);
        host = std::make_shared<RecordingHost>();
        controller->setApiManager(host);
        view = controller->popupView();
    }
    void TearDown() override { shrResetLogForTesting(); }

    // Reads the whole log as it stands at the call. If the file can't be opened the result is an
    // empty string, so a later count gives 0 and fails on its number rather than on the file.
    std::string log() const {
        QFile file(logDir.filePath("window.log"));
        if (!file.open(QIODevice::ReadOnly)) return {};
        return file.readAll().toStdString();
    }
    // Counts occurrences by searching again one character after each hit, so overlapping matches
    // count separately. The tests pass whole messages, most with their line end, so that a longer
    // message with the same beginning doesn't match.
    static int count(const std::string& text, const std::string& what) {
        int n = 0;
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }

    QTemporaryDir logDir;
    std::shared_ptr<PopupController> controller;
    std::shared_ptr<RecordingHost> host;
    PopupView* view = nullptr;
};

TEST_F(ControllerTest, AnEditWritesOnlyWhatDiffersInsideOneAction) {
    // The host holds 1.0 and the edit brings 1.0009. The difference of 0.0009 is below the
    // threshold of 0.001, so the action opens and closes with no write between.
    host->floats[7] = 1.0;
    controller->exposureChanged(1.0009);
    EXPECT_EQ(host->events, (Events{"start", "end"}));
    controller->exposureChanged(1.001);  // exactly 0.001 away is a difference
    EXPECT_EQ(host->writes(), (Events{"write 7"}));
    EXPECT_DOUBLE_EQ(host->floats[7], 1.001);

    host->events.clear();
    host->ints[12] = 1;
    // Type 1 equals the held value, so this action stays empty. Type 2 differs and is written, and
    // the output flag below is already true. The event list therefore shows three actions with a
    // single write in the middle one.
    controller->falseColorTypeChanged(1);
    controller->falseColorTypeChanged(2);
    host->bools[11] = true;
    controller->outputTxChanged(true);
    EXPECT_EQ(host->events, (Events{"start", "end", "start", "write 12", "end", "start", "end"}));
}

TEST_F(ControllerTest, HandlersWriteTheirParametersInOrder) {
    // In each pair the first member goes to the even id and is written before the second, which
    // goes to the odd id just below: 16 then 15, 18 then 17, 20 then 19. The refresh test reads
    // the same ids back into the same places.
    ColorBallInfo balls{{0.1, 0.2}, {0.3, 0.4}, {0.5, 0.6}};
    controller->ballsChanged(&balls);
    EXPECT_EQ(host->writes(), (Events{"write 16", "write 15", "write 18", "write 17", "write 20", "write 19"}));
    host->events.clear();
    LGGInfo lgg{0.4, 0.5, 0.6};
    controller->lggChanged(&lgg);
    controller->LevelsChanged(LevelsInfo{0.1, 0.5, 0.9});
    EXPECT_EQ(host->writes(), (Events{"write 21", "write 22", "write 23", "write 25", "write 26", "write 27"}));
    host->events.clear();
    // The second argument limits the write to one of the three levels, and it runs against the
    // ids: 0 reaches id 27 and 2 reaches id 25. An index of 3 selects no level, so nothing is
    // written, but its action is still opened and closed.
    controller->LevelsChanged(LevelsInfo{0.2, 0.6, 0.8}, 0);
    controller->LevelsChanged(LevelsInfo{0.2, 0.6, 0.8}, 2);
    controller->LevelsChanged(LevelsInfo{0.2, 0.6, 0.8}, 3);
    EXPECT_EQ(host->events, (Events{"start", "write 27", "end", "start", "write 25", "end", "start", "end"}));
}

TEST_F(ControllerTest, ProfileChangesWriteTheRangeOnlyWhenTheIdChanged) {
    // The map holds plain pointers to the records below, and the global data points to the map.
    // All of them are locals declared before the controller, so they are destroyed after it.
    CameraIDMap map;
    CameraProfileInfo full{};
    std::strcpy(full.range, "Full");
    CameraProfileInfo limited{};
    std::strcpy(limited.range, "Limited");
    map[20] = &full;
    map[21] = &limited;
    GlobalData global;
    global.cameraMap = &map;
    auto withRecord = PopupController::initWithNibName(&global);
    withRecord->setApiManager(host);

    // The host holds id 1, so choosing camera 20 is a change: the id is written first, then the
    // range flag, which is true because the record's range text is "Full". Repeating the same
    // choice finds 20 already held and writes neither.
    host->ints[3] = 1;
    withRecord->srcProfileChanged(20);
    EXPECT_EQ(host->writes(), (Events{"write 3", "write 4"}));
    EXPECT_TRUE(host->bools[4]);
    EXPECT_TRUE(withRecord->popupView()->camAdvancedPanel()->srcRange());
    host->events.clear();
    withRecord->srcProfileChanged(20);
    EXPECT_TRUE(host->writes().empty());
    withRecord->tgtProfileChanged(21);
    // The host has no value for ids 5 and 6 yet, and a failed read counts as a difference. That is
    // why the flag is written here although "Limited" makes it false.
    EXPECT_EQ(host->writes(), (Events{"write 5", "write 6"}));
    EXPECT_FALSE(host->bools[6]);
    host->events.clear();
    withRecord->tgtProfileChanged(99);  // not in the list: the id is written, the range is not full
    // Id 6 is already false from the step before, so the unknown camera's false range matches it
    // and only the id is written.
    EXPECT_EQ(host->writes(), (Events{"write 5"}));
    // Looking up an unknown id must not add an entry to the shared map, as its index operator
    // would do.
    EXPECT_EQ(map.count(99), 0u);
}

TEST_F(ControllerTest, CurveEditsWriteOnlyChangedCurvesAndEmptyListsAsAllUnused) {
    SplineCurveInfo held;
    // The slots are marked unused first, so that the two points set next are the only ones the
    // curve has.
    SplineCurveData2::Invalidate(&held);
    held.x[0] = 0.0, held.y[0] = 0.0, held.x[1] = 1.0, held.y[1] = 1.0;
    host->curves[29] = held;
    // Curve index 1 is stored under id 29. Both points lie 0.0005 from the held ones, in y only,
    // which is below 0.001, so the curve counts as unchanged.
    controller->curvePointsChanged({{0.0, 0.0005}, {1.0, 0.9995}}, 1);
    EXPECT_TRUE(host->writes().empty());
    controller->curvePointsChanged({}, 1);
    ASSERT_EQ(host->writes(), (Events{"write 29"}));
    // An empty list clears all ten slots to -1 in x and y, so neither of the two held points may
    // survive the write.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(host->curves[29].x[i], -1.0);
        EXPECT_EQ(host->curves[29].y[i], -1.0);
    }
    host->events.clear();
    // A curve the host does not hold at all is written.
    controller->hslCurvePointsChanged({{0.1, 0.0}}, 2);
    EXPECT_EQ(host->writes(), (Events{"write 34"}));
    // More than ten points: the first ten are stored, nothing is written past the curve.
    CurvePointList many;
    // The x values run from 0 to 11/12. Slot 9, the last one, must hold the tenth point, 9/12 =
    // 0.75, and the points at 10/12 and 11/12 are dropped.
    for (int i = 0; i < 12; ++i) many.push_back({i / 12.0, 0.5});
    controller->curvePointsChanged(many, 0);
    EXPECT_DOUBLE_EQ(host->curves[28].x[9], 9 / 12.0);
}

TEST_F(ControllerTest, MissingInterfacesAreLoggedAndNothingIsWritten) {
    // Without the action interface the edit stops before any action is opened, so the host sees no
    // event at all.
    host->missing.insert(FxProtocol::FxCustomParameterActionAPI_v4);
    controller->exposureChanged(2.0);
    EXPECT_TRUE(host->events.empty());
    // Assigning a new set gives the action interface back, so from here on only one parameter
    // interface is missing at a time. The action opened before the failed lookup must still be
    // closed, which is why both edits leave a balanced "start" and "end".
    host->missing = {FxProtocol::FxParameterSettingAPI_v5};
    controller->tintChanged(3.0);
    host->missing = {FxProtocol::FxParameterRetrievalAPI_v6};
    controller->tintChanged(3.0);
    EXPECT_EQ(host->events, (Events{"start", "end", "start", "end"}));
    const std::string text = log();
    // Each message names both the interface and the handler that asked for it. The two tint edits
    // are told apart only by the interface, and each must be logged exactly once.
    EXPECT_EQ(count(text, "FxCustomParameterActionAPI_v4 not available: -[PopupController exposureChanged:]:"), 1);
    EXPECT_EQ(count(text, "FxParameterSettingAPI_v5 not available: -[PopupController tintChanged:]:"), 1);
    EXPECT_EQ(count(text, "FxParameterRetrievalAPI_v6 not available: -[PopupController tintChanged:]:"), 1);
}

TEST_F(ControllerTest, AnInstanceThatWentAwayIsNeverWrittenTo) {
    host.reset();  // the controller held it only weakly
    controller->exposureChanged(2.0);
    controller->updatePopupGUI();
    EXPECT_TRUE(controller->apiManager().expired());
    EXPECT_EQ(count(log(), "FxCustomParameterActionAPI_v4 not available: -[PopupController exposureChanged:]:"), 1);
    EXPECT_EQ(count(log(), "FxCustomParameterActionAPI_v4 not available: -[PopupController updatePopupGUI]:"), 1);
}

TEST_F(ControllerTest, ADragIsOneNamedUndoGroupAndTypedValuesMakeNone) {
    // The group is opened and closed inside short actions of its own, and each edit between them
    // has its own action too. No action stays open for the length of the drag. The first value is
    // written because the host holds none, the second because 0.7 differs from 0.5.
    controller->startUndoGroup("Exposure");
    controller->exposureChanged(0.5);
    controller->exposureChanged(0.7);
    controller->endUndoGroup("Exposure");
    EXPECT_EQ(host->events, (Events{"start", "group Exposure", "end", "start", "write 7", "end", "start", "write 7",
                                    "end", "start", "endgroup", "end"}));
    EXPECT_FALSE(controller->loadingUndoGroup());
}

TEST_F(ControllerTest, UnpairedUndoGroupsOnlyWarn) {
    // The second start finds a group already open and the second end finds none. Both calls only
    // log a warning, so the host receives exactly one opening and one closing.
    controller->startUndoGroup("Tint");
    controller->startUndoGroup("Tint");
    EXPECT_TRUE(controller->loadingUndoGroup());
    controller->endUndoGroup("Tint");
    controller->endUndoGroup("Tint");
    EXPECT_EQ(std::count(host->events.begin(), host->events.end(), "group Tint"), 1);
    EXPECT_EQ(std::count(host->events.begin(), host->events.end(), "endgroup"), 1);
    const std::string text = log();
    EXPECT_EQ(count(text, "Warning: Double startUndoGroup:Tint\n"), 1);
    EXPECT_EQ(count(text, "Warning: Call to endUndoGroup:Tint without matching startUndoGroup!\n"), 1);
}

TEST_F(ControllerTest, ARefusedGroupStaysClosed) {
    // The host still records the request but answers false. The controller must then not take the
    // group as open, so the matching end is treated as unpaired and logs the warning checked
    // below.
    host->refuseGroups = true;
    controller->startUndoGroup("Levels");
    EXPECT_FALSE(controller->loadingUndoGroup());
    controller->endUndoGroup("Levels");
    const std::string text = log();
    EXPECT_EQ(count(text, "Could not start undo group!!!\n"), 1);
    EXPECT_EQ(count(text, "Warning: Call to endUndoGroup:Levels without matching startUndoGroup!\n"), 1);
}

TEST_F(ControllerTest, AnOpenGroupIsClosedOnItsOwnInstanceBeforeAnotherIsAttached) {
    controller->startUndoGroup("ColorWheels");
    auto second = std::make_shared<RecordingHost>();
    // Attaching another host closes the open group by itself, on the first host and inside an
    // action there. If the old group were left open, the start below would be taken for a double
    // one and would never reach the second host.
    controller->setApiManager(second);
    EXPECT_FALSE(controller->loadingUndoGroup());
    EXPECT_EQ(host->events, (Events{"start", "group ColorWheels", "end", "start", "endgroup", "end"}));
    controller->startUndoGroup("Exposure");
    EXPECT_EQ(second->events, (Events{"start", "group Exposure", "end"}));

    // A group whose instance has gone is forgotten, not carried over.
    second.reset();
    // The second host is destroyed with its group open, so there is nobody left to receive the
    // end. The third host's events must begin with its own group and contain no stray "endgroup".
    auto third = std::make_shared<RecordingHost>();
    controller->setApiManager(third);
    EXPECT_FALSE(controller->loadingUndoGroup());
    controller->startUndoGroup("Tint");
    EXPECT_EQ(third->events, (Events{"start", "group Tint", "end"}));
}

TEST_F(ControllerTest, HostValuesFromAnotherThreadAreShownInOrderOnTheMainThread) {
    auto* settings = view->camSettingsPanel();
    settings->setExposure(0.0);
    // The setters called on the service thread only queue their work. The steps of 0.01 are all
    // above the 0.001 threshold, so each one changes the panel, and 1.0 remains at the end only if
    // the order was kept. Joining the thread first means that all the work is queued before the
    // checks.
    std::thread service([&] {
        for (int i = 1; i <= 100; ++i) controller->setExposure(i / 100.0);
        controller->setFalseColorType(3);
    });
    service.join();
    EXPECT_DOUBLE_EQ(settings->exposure(), 0.0);  // nothing is shown before the main thread runs
    ui::drainMainQueue();
    EXPECT_DOUBLE_EQ(settings->exposure(), 1.0);
    EXPECT_EQ(settings->falseColorType(), 3);
}

TEST_F(ControllerTest, PushedValuesWithinAThousandthLeaveThePanelAlone) {
    auto* settings = view->camSettingsPanel();
    // These calls act on the panel at once, with no queue to drain. The panel's 1.0004 is 0.0004
    // from the pushed 1.0 and stays, while 1.002 is 0.0016 away and replaces it. A value that
    // comes back slightly rounded therefore doesn't disturb what is shown.
    settings->setExposure(1.0004);
    controller->doSetExposure(1.0);
    EXPECT_DOUBLE_EQ(settings->exposure(), 1.0004);
    controller->doSetExposure(1.002);
    EXPECT_DOUBLE_EQ(settings->exposure(), 1.002);

    auto* colour = view->colorPanel();
    // A push for one channel must merge into the group the panel holds: gamma goes from 0.2 to
    // 0.25 while lift keeps its 0.1.
    colour->setLggInfo(LGGInfo{0.1, 0.2, 0.3});
    controller->doSetGamma(0.25);
    EXPECT_DOUBLE_EQ(colour->lggInfo().gamma, 0.25);
    EXPECT_DOUBLE_EQ(colour->lggInfo().lift, 0.1);
    controller->doSetCCMidAmt(0.7);
    EXPECT_DOUBLE_EQ(colour->ballInfo().m[0], 0.7);
    controller->doSetProjColorSpaceIndex(2);
    EXPECT_EQ(view->camSettingsPanel()->outputTxIdx(), 2);
}

TEST_F(ControllerTest, PushedCurvesKeepNegativeHSLPointsAndMatchWithinAThousandth) {
    SplineCurveInfo curve;
    SplineCurveData2::Invalidate(&curve);
    // The first point has a negative y. The HSL panel keeps it and shows two points, but the plain
    // curve panel takes it as unused and shows one, so its handle 0 is the curve's second point,
    // at x = 0.7.
    curve.x[0] = 0.5, curve.y[0] = -0.1;
    curve.x[1] = 0.7, curve.y[1] = 0.2;
    controller->doSetHSLCurve(curve, 1);
    controller->doSetCurve(curve, 2);
    ASSERT_EQ(view->hslPanel()->handles()[1].size(), 2u);
    EXPECT_DOUBLE_EQ(view->hslPanel()->handles()[1][0].y, -0.1);
    ASSERT_EQ(view->curvePanel()->handles()[2].size(), 1u);
    EXPECT_DOUBLE_EQ(view->curvePanel()->handles()[2][0].x, 0.7);

    view->curvePanel()->setHandles({{0.7004, 0.2}}, 2);
    controller->doSetCurve(curve, 2);
    EXPECT_DOUBLE_EQ(view->curvePanel()->handles()[2][0].x, 0.7004);  // within 0.001: kept
    curve.x[2] = 0.9, curve.y[2] = 0.9;
    controller->doSetCurve(curve, 2);
    EXPECT_EQ(view->curvePanel()->handles()[2].size(), 2u);  // one more point: replaced
}

TEST_F(ControllerTest, ARefreshReadsInOneActionAndShowsEveryValueOnTheMainThread) {
    // The values are keyed by parameter id, and the checks after the refresh follow each id to its
    // panel. For example, 41 ends as the output index, 16 as the first member of the first ball
    // pair and 19 as the second member of the third.
    host->bools = {{11, true}, {10, true}, {4, true}, {6, false}};
    host->ints = {{41, 2}, {12, 1}, {13, 4}, {3, 1}, {5, 1}};
    host->floats = {{7, 1.5},  {8, 500},  {9, -20},  {21, 0.4}, {22, 0.5}, {23, 0.6},  {24, 120}, {16, 0.1},
                    {15, 0.2}, {18, 0.3}, {17, 0.4}, {20, 0.5}, {19, 0.6}, {25, 0.05}, {26, 0.5}, {27, 0.95}};
    SplineCurveInfo master;
    SplineCurveData2::Invalidate(&master);
    master.x[0] = 0.0, master.y[0] = 0.1, master.x[1] = 1.0, master.y[1] = 0.9;
    host->curves[28] = master;
    // Curves 29 to 34 are not held by the host: what the panels show of them stays.
    view->curvePanel()->setHandles({{0.2, 0.3}}, 1);

    controller->updatePopupGUI();
    // A refresh only reads: the whole set is fetched in a single action, and nothing is written
    // back to the host.
    EXPECT_EQ(host->events, (Events{"start", "end"}));
    EXPECT_DOUBLE_EQ(view->camSettingsPanel()->exposure(), 0.0);  // shown only on the main thread
    ui::drainMainQueue();
    ui::drainMainQueue();  // the download button is queued from the refresh's own block

    auto* settings = view->camSettingsPanel();
    EXPECT_TRUE(settings->outputTx());
    EXPECT_EQ(settings->outputTxIdx(), 2);
    EXPECT_EQ(settings->falseColorType(), 1);
    EXPECT_EQ(settings->falseColorIndex(), 4);
    EXPECT_DOUBLE_EQ(settings->exposure(), 1.5);
    EXPECT_DOUBLE_EQ(settings->temperature(), 500);
    EXPECT_DOUBLE_EQ(settings->tint(), -20);
    EXPECT_TRUE(view->camAdvancedPanel()->usingCST());
    EXPECT_TRUE(view->camAdvancedPanel()->srcRange());
    EXPECT_EQ(view->camSelectorPanel()->srcProfileID(), 1);
    EXPECT_FALSE(view->camSelectorPanel()->downloadButtonVisible());
    EXPECT_DOUBLE_EQ(view->colorPanel()->saturation(), 120);
    EXPECT_DOUBLE_EQ(view->colorPanel()->lggInfo().gain, 0.6);
    EXPECT_DOUBLE_EQ(view->colorPanel()->ballInfo().s[0], 0.1);
    EXPECT_DOUBLE_EQ(view->colorPanel()->ballInfo().h[1], 0.6);
    EXPECT_DOUBLE_EQ(view->levelsPanel()->getLevels().w, 0.95);
    ASSERT_EQ(view->curvePanel()->handles()[0].size(), 2u);
    EXPECT_DOUBLE_EQ(view->curvePanel()->handles()[0][1].y, 0.9);
    // For a curve it doesn't hold, the host reports success with a null value. The refresh has to
    // take that as "leave the panel alone", not as an empty curve that would erase this handle.
    ASSERT_EQ(view->curvePanel()->handles()[1].size(), 1u);
    EXPECT_DOUBLE_EQ(view->curvePanel()->handles()[1][0].x, 0.2);
}

TEST_F(ControllerTest, ARefreshShowsTheDownloadButtonWhenAChosenCamerasPackIsMissing) {
    // Camera 20's pack is installed, camera 21's is not; id 1 is no camera chosen.
    QTemporaryDir profiles;
    ASSERT_TRUE(profiles.isValid());
    ASSERT_TRUE(QDir(profiles.path()).mkpath("Installed"));
    // A pack is looked for under the profiles folder, in a folder of its own name. An empty file
    // is enough for the camera to count as installed.
    QFile pack(profiles.filePath("Installed/Installed.pack"));
    ASSERT_TRUE(pack.open(QIODevice::WriteOnly));
    pack.close();
    CameraProfileInfo installed{};
    std::strcpy(installed.pack, "Installed");
    CameraProfileInfo missing{};
    std::strcpy(missing.pack, "Missing");
    CameraIDMap map;
    map[20] = &installed;
    map[21] = &missing;
    GlobalData global;
    global.cameraMap = &map;
    std::strcpy(global.profilesDir, profiles.path().toLocal8Bit().constData());
    auto withRecord = PopupController::initWithNibName(&global);
    withRecord->setApiManager(host);
    CameraSelectorPanel* panel = withRecord->popupView()->camSelectorPanel();

    struct Case {
        int source, target;
        bool shown;
    };
    // The button is shown when at least one side is a camera with a missing pack. For example, 20
    // -> 21 shows it because of the target alone, while 20 -> 20 and 1 -> 1 hide it.
    const Case cases[] = {
        {1, 1, false}, {20, 1, false}, {1, 20, false}, {20, 20, false},
        {21, 1, true}, {1, 21, true},  {20, 21, true}, {21, 20, true},
    };
    for (const Case& c : cases) {
        // From the opposite state, so that each refresh has to decide.
        withRecord->updateDownloadButton(!c.shown);
        // The opposite state has to be on the panel before the refresh begins, so this queued
        // change is run first.
        ui::drainMainQueue();
        host->ints[3] = c.source;
        host->ints[5] = c.target;
        withRecord->updatePopupGUI();
        ui::drainMainQueue();
        ui::drainMainQueue();  // the button is queued from the refresh's own block
        EXPECT_EQ(panel->downloadButtonVisible(), c.shown) << c.source << " -> " << c.target;
    }
}

TEST_F(ControllerTest, TheControllerOwnsEveryPanelAndForwardsTheHistogram) {
    EXPECT_EQ(view->controller(), controller.get());
    EXPECT_EQ(view->levelsPanel()->owner(), controller.get());
    // Each channel has 256 buckets, all zero except the marked ones. Marking bucket 3 of the first
    // channel and the last bucket of the third shows that channels aren't swapped and that the
    // full range is copied.
    std::uint32_t red[256]{}, green[256]{}, blue[256]{};
    red[3] = 7, blue[255] = 9;
    std::uint32_t* buckets[3] = {red, green, blue};
    controller->setHistogramData(buckets);
    // The histogram is read back without draining the queue, so it is handed on directly, unlike
    // the download button below.
    const HistogramBuckets shown = view->levelsPanel()->histogramView->GetBucketList();
    EXPECT_EQ(shown[0][3], 7u);
    EXPECT_EQ(shown[2][255], 9u);
    controller->updateDownloadButton(true);
    ui::drainMainQueue();
    EXPECT_TRUE(view->camSelectorPanel()->downloadButtonVisible());
    EXPECT_EQ(controller->view(), controller->backingView());
}

}  // namespace
