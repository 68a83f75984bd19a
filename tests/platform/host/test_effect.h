/*
 * Implements an effect that creates six parameters, notes the time and thread of each change it is
 * given, and can refuse a change or answer it with writes of its own. TestFactory wraps it for a
 * host. The effect holds the API manager weakly, so creation and the answering of changes both
 * lock that reference first and cope with its being gone. A test sets failingChange and answer up
 * front, lets changes be delivered on whatever thread, then reads a copy of the record through
 * changesSoFar.
 */
#pragma once
// A small effect for exercising the host: a few parameters of each kind, and a record of every
// change the host reports.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/host/fx_host.h"
#include "platform/host/fx_parameter_apis.h"

namespace hosttest {

// A custom value holding one number, which interpolates linearly, so a test sees the weight.
class NumberValue final : public FxCustomParameterValue {
public:
    explicit NumberValue(double value) : value_(value) {}
    double value() const { return value_; }

    static std::shared_ptr<FxCustomParameterValue> initWithCoder(const FxCoder& coder) {
        // A missing key yields null, so absent data stays distinct from a stored 0.
        if (!coder.containsValueForKey("Number")) return nullptr;
        return std::make_shared<NumberValue>(coder.decodeDoubleForKey("Number"));
    }
    static const FxCustomParameterClass& classInfo() {
        // Function-local static: built once and alive to the end of the program, so the pointer
        // classForCustomParameterID hands out stays valid.
        static const FxCustomParameterClass info{"NumberValue", true, &NumberValue::initWithCoder};
        return info;
    }
    void encodeWithCoder(FxCoder& coder) const override { coder.encodeDouble(value_, "Number"); }
    std::shared_ptr<FxCustomParameterValue> copyWithZone() const override {
        return std::make_shared<NumberValue>(value_);
    }
    std::shared_ptr<FxCustomParameterValue> interpolateBetween(const FxCustomParameterValue* other,
                                                               float weight) const override {
        const auto* next = dynamic_cast<const NumberValue*>(other);
        // From 2 to 6 at weight 0.25 gives 2 + 4 * 0.25 = 3. A null other, or one of another
        // class, counts as 0, so 2 at weight 0.5 gives 1.
        return std::make_shared<NumberValue>(value_ + ((next ? next->value_ : 0.0) - value_) * weight);
    }
    bool isEqual(const FxCustomParameterValue* other) const override {
        // The cast turns null and foreign classes alike into null, which compares unequal; numbers
        // must match exactly, with no tolerance.
        const auto* number = dynamic_cast<const NumberValue*>(other);
        return number != nullptr && number->value_ == value_;
    }

private:
    double value_;
};

// A value that codes nothing, so the host cannot keep it.
class UncodableValue final : public FxCustomParameterValue {
public:
    // Writes no key at all, so a coder passed in here comes out as it went in.
    void encodeWithCoder(FxCoder&) const override {}
    std::shared_ptr<FxCustomParameterValue> copyWithZone() const override { return std::make_shared<UncodableValue>(); }
    std::shared_ptr<FxCustomParameterValue> interpolateBetween(const FxCustomParameterValue*, float) const override {
        return copyWithZone();
    }
    bool isEqual(const FxCustomParameterValue* other) const override {
        return dynamic_cast<const UncodableValue*>(other) != nullptr;
    }
};

// Ids start at 1, which leaves 0 free to mean "refuse nothing" in failingChange.
enum : std::uint32_t { kInt = 1, kBool = 2, kFloat = 3, kCustom = 4, kPopup = 5, kButton = 6 };

struct Change {
    std::uint32_t id;
    CMTime time;
    std::thread::id thread;
};

class TestEffect : public FxEffect {
public:
    explicit TestEffect(std::shared_ptr<PROAPIAccessing> apiManager) : apiManager_(apiManager) {}

    bool properties(FxProperties* properties, FxError*) override {
        *properties = {{"PixelTransformSupport", 1}};
        return true;
    }
    bool addParametersWithError(FxError* error) override {
        // The locked pointer stays in scope for the whole method, because creation is a raw
        // pointer obtained from the manager.
        auto api = apiManager_.lock();
        auto* creation = api ? api->apiForProtocol<FxParameterCreationAPI_v5>() : nullptr;
        if (creation == nullptr) {
            FxStoreErrorFailureReason(error, kFxError_APIUnavailable, "no creation");
            return false;
        }
        // The chain stops at the first call that fails, so later parameters are never asked for,
        // while those before it have already been created.
        const bool ok =
            creation->addIntSliderWithName("Count", kInt, 3, 0, 10, 0, 10, 1, 0) &&
            creation->addToggleButtonWithName("Switch", kBool, false, 0) &&
            creation->addFloatSliderWithName("Level", kFloat, 0.5, -1.0, 1.0, -1.0, 1.0, 0.1, 0) &&
            creation->addCustomParameterWithName("Number", kCustom, std::make_shared<NumberValue>(2.0), 33) &&
            creation->addPopupMenuWithName("Menu", kPopup, 0, {"a", "b", "c"}, 1) &&
            creation->addPushButtonWithName(
                "Press", kButton, [this] { ++presses; }, 0);
        if (!ok) FxStoreErrorDescription(error, kFxError_InvalidParameter, "creation failed");
        return ok;
    }
    bool parameterChanged(std::uint32_t id, CMTime time, FxError* error) override {
        {
            std::lock_guard<std::mutex> guard(lock);
            // Recorded before the refusal test, so a refused change still shows up in
            // changesSoFar.
            changes.push_back({id, time, std::this_thread::get_id()});
            if (id == failingChange) {
                FxStoreErrorDescription(error, 99, "refused");
                return false;
            }
        }
        // Runs after the guard's scope has closed: an answer that reads changesSoFar, or whose
        // write comes back here on the same thread, would otherwise lock a non-recursive mutex
        // twice. A refused change returned earlier and gets no answer.
        if (answer) {
            if (auto api = apiManager_.lock()) answer(*api, id, time);
        }
        return true;
    }
    const FxCustomParameterClass* classForCustomParameterID(std::uint32_t id) override {
        return id == kCustom ? &NumberValue::classInfo() : nullptr;
    }

    std::vector<Change> changesSoFar() {
        // Returns a copy taken under the lock, so the caller can walk it while further changes
        // arrive.
        std::lock_guard<std::mutex> guard(lock);
        return changes;
    }

    // Weak, so the effect does not prolong the manager's life; whoever creates the effect must
    // keep the manager alive.
    std::weak_ptr<PROAPIAccessing> apiManager_;
    std::mutex lock;
    std::vector<Change> changes;
    std::uint32_t failingChange = 0;
    // Writes the effect makes while it answers a change, on the delivering thread; set before any
    // change is delivered.
    std::function<void(PROAPIAccessing&, std::uint32_t id, CMTime time)> answer;
    // Atomic because the button callback increments it without taking the lock.
    std::atomic<int> presses{0};
};

inline FxHost::PlugInFactory TestFactory() {
    return [](std::shared_ptr<PROAPIAccessing> api) { return std::make_shared<TestEffect>(api); };
}

}  // namespace hosttest
