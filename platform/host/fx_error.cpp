/*
 * Overwrites the whole error, so the text under the other key is cleared and no earlier text
 * survives.
 */
#include "platform/host/fx_error.h"

#include <utility>

void FxStoreErrorDescription(FxError* error, std::int64_t code, std::string description) {
    if (error == nullptr) return;
    *error = FxError{FxPlugErrorDomain, code, std::move(description), {}};
}

void FxStoreErrorFailureReason(FxError* error, std::int64_t code, std::string reason) {
    if (error == nullptr) return;
    *error = FxError{FxPlugErrorDomain, code, {}, std::move(reason)};
}
