#pragma once
// The process's global record for the curve and camera view tests. Its controller records the undo
// groups that views open and close into one log with the recording owner's reports, so a test sees
// the order of groups and writes.

#include <string>
#include <vector>

#include "window/geometry/curve_points.h"
#include "window/panel_owners.h"

struct GlobalData;
class QWidget;

namespace curvetest {

std::vector<std::string>& events();
void log(const std::string& entry);
void clearEvents();

// The process's global record (made on first use); its controller is the recording one.
GlobalData* record();

// "(x, y)" pairs of a list with three decimals.
std::string describe(const CurvePointList& points);

// An owner of every panel that logs each report ("curve 1 (0.000, 0.000) (1.000, 1.000)").
struct RecordingOwner : CurvesOwner, HSLCurvesOwner, CameraSelectionOwner, CameraAdvancedOwner {
    void curvePointsChanged(const CurvePointList& points, int mode) override;
    void hslCurvePointsChanged(const CurvePointList& points, int mode) override;
    void srcProfileChanged(int id) override;
    void tgtProfileChanged(int id) override;
    void resizeUI() override;
    void srcRangeChanged(bool fullRange) override;
    void tgtRangeChanged(bool fullRange) override;
    void cstChanged(bool usingCST) override;
};

// Shows the widget in a top-level window of its size and waits until it is exposed.
void showAndWait(QWidget& widget);

}  // namespace curvetest
