/*
 * Stands in for the host application: one object implements the action, undo, writing and reading
 * interfaces and hands itself out for each through a protocol lookup. Values live in maps by
 * parameter id, which a test fills before an edit and reads after it. Actions, undo groups and
 * writes go into one shared event list, so their order relative to each other can be checked;
 * reads leave no trace there.
 */
#pragma once
// A host for the window controller's tests: it holds parameter values, answers the controller's
// reads, and records every action, undo group and write in order. Any interface can be taken away.

#include "platform/host/fx_action_apis.h"
#include "platform/host/fx_parameter_apis.h"
#include "state_record/grading_values.h"
#include "state_record/value_holders/fx_curve.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class RecordingHost : public PROAPIAccessing,
                      public FxCustomParameterActionAPI_v4,
                      public FxUndoAPI,
                      public FxParameterSettingAPI_v5,
                      public FxParameterRetrievalAPI_v6 {
public:
    std::vector<std::string> events;  // "start", "end", "group Name", "endgroup", "write 7"
    std::map<std::uint32_t, double> floats;
    std::map<std::uint32_t, int> ints;
    std::map<std::uint32_t, bool> bools;
    std::map<std::uint32_t, SplineCurveInfo> curves;
    std::set<FxProtocol> missing;
    bool refuseGroups = false;
    // Goes up with each start and down with each end, so it is 0 whenever actions are balanced.
    int openActions = 0;

    FxHostAPI* apiForProtocol(FxProtocol protocol) override {
        // Checked on each request, so a test can take an interface away or give it back between
        // two edits.
        if (missing.count(protocol) != 0) return nullptr;
        switch (protocol) {
            // The object has several interface bases, and the cast chooses the one through which
            // the caller receives it.
            case FxProtocol::FxCustomParameterActionAPI_v4: return static_cast<FxCustomParameterActionAPI_v4*>(this);
            case FxProtocol::FxUndoAPI: return static_cast<FxUndoAPI*>(this);
            case FxProtocol::FxParameterSettingAPI_v5: return static_cast<FxParameterSettingAPI_v5*>(this);
            case FxProtocol::FxParameterRetrievalAPI_v6: return static_cast<FxParameterRetrievalAPI_v6*>(this);
            default: return nullptr;
        }
    }

    void startAction(const void*) override {
        ++openActions;
        events.push_back("start");
    }
    CMTime currentTime() override { return CMTimeMake(0, 1); }
    void endAction(const void*) override {
        --openActions;
        events.push_back("end");
    }

    bool startUndoGroup(const std::string& name) override {
        // The request is recorded before the answer is given, so a refused group shows up in the
        // events as well.
        events.push_back("group " + name);
        return !refuseGroups;
    }
    void endUndoGroup() override { events.push_back("endgroup"); }

    bool getIntValue(int* value, std::uint32_t id, CMTime) override { return read(ints, value, id); }
    bool getBoolValue(bool* value, std::uint32_t id, CMTime) override { return read(bools, value, id); }
    bool getFloatValue(double* value, std::uint32_t id, CMTime) override { return read(floats, value, id); }
    // An absent curve still counts as a successful read, but with a null value. This differs from
    // the plain values, where an absent id makes the read fail.
    bool getCustomParameterValue(std::shared_ptr<FxCustomParameterValue>* value, std::uint32_t id, CMTime) override {
        const auto found = curves.find(id);
        *value = found == curves.end() ? nullptr : FxCurve::initWithCurve(&found->second);
        return true;
    }

    bool setIntValue(int value, std::uint32_t id, CMTime) override { return write(ints, value, id); }
    bool setBoolValue(bool value, std::uint32_t id, CMTime) override { return write(bools, value, id); }
    bool setFloatValue(double value, std::uint32_t id, CMTime) override { return write(floats, value, id); }
    bool setCustomParameterValue(std::shared_ptr<const FxCustomParameterValue> value, std::uint32_t id,
                                 CMTime) override {
        curves[id] = FxCurve::CurveOf(value.get());
        events.push_back("write " + std::to_string(id));
        return true;
    }

    // The writes recorded, in order.
    std::vector<std::string> writes() const {
        std::vector<std::string> out;
        // Searching backwards from position 0 can match only at the very start, so this keeps just
        // the events that begin with "write ".
        for (const std::string& e : events)
            if (e.rfind("write ", 0) == 0) out.push_back(e);
        return out;
    }

private:
    template <class Map, class T>
    static bool read(const Map& map, T* value, std::uint32_t id) {
        // An id that isn't held returns false and leaves the caller's variable untouched.
        const auto found = map.find(id);
        if (found == map.end()) return false;
        *value = found->second;
        return true;
    }
    template <class Map, class T>
    bool write(Map& map, T value, std::uint32_t id) {
        // Stores and records even a value equal to the held one. A missing "write" event therefore
        // means that the controller itself skipped it.
        map[id] = value;
        events.push_back("write " + std::to_string(id));
        return true;
    }
};
