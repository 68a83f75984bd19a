#pragma once
// The host's error: a domain, a code and one text, under the localized description key or the
// failure-reason key. Every call that takes an error pointer stores an error only when the
// pointer is not null.

#include <cstdint>
#include <string>

inline constexpr const char* FxPlugErrorDomain = "FxPlugErrorDomain";

// The codes of FxPlugErrorDomain that the system uses.
enum FxPlugErrorCode : std::int64_t {
    kFxError_InvalidParameter = 5,  // bad argument, failed parameter creation
    kFxError_APIUnavailable = 14,   // a host interface is missing
    kFxError_NoCommandQueue = 101000,
    kFxError_NoGlobalData = 101001,
    kFxError_GPUObjectsFailed = 101002,
    kFxError_CommandBufferFailed = 101003,
};

struct FxError {
    std::string domain;
    std::int64_t code = 0;
    std::string localizedDescription;    // NSLocalizedDescriptionKey, empty when absent
    std::string localizedFailureReason;  // NSLocalizedFailureReasonErrorKey, empty when absent

    // The text the error carries, whichever key holds it.
    const std::string& text() const {
        return localizedDescription.empty() ? localizedFailureReason : localizedDescription;
    }
};

// Stores an FxPlugErrorDomain error with its text under the description key, when error is given.
void FxStoreErrorDescription(FxError* error, std::int64_t code, std::string description);
// Stores an FxPlugErrorDomain error with its text under the failure-reason key, when error is given.
void FxStoreErrorFailureReason(FxError* error, std::int64_t code, std::string reason);
