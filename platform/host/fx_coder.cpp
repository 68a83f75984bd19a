/*
 * Stores doubles and byte blocks in one keyed map, where a later write replaces the earlier one
 * whatever its type. Reading with the wrong type gives the same answer as a missing key.
 */
#include "platform/host/fx_coder.h"

void FxCoder::encodeBytes(const void* bytes, std::size_t length, const std::string& key) {
    const auto* begin = static_cast<const std::uint8_t*>(bytes);
    entries_[key] = std::vector<std::uint8_t>(begin, begin + length);
}

void FxCoder::encodeDouble(double value, const std::string& key) { entries_[key] = value; }

bool FxCoder::containsValueForKey(const std::string& key) const { return entries_.contains(key); }

const std::uint8_t* FxCoder::decodeBytesForKey(const std::string& key, std::size_t* returnedLength) const {
    if (returnedLength != nullptr) *returnedLength = 0;
    const auto found = entries_.find(key);
    if (found == entries_.end()) return nullptr;
    const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&found->second);
    // An empty block reads as absent, though containsValueForKey still answers true for it.
    if (bytes == nullptr || bytes->empty()) return nullptr;
    if (returnedLength != nullptr) *returnedLength = bytes->size();
    // Points into the map's own storage, so replacing the entry ends its validity.
    return bytes->data();
}

double FxCoder::decodeDoubleForKey(const std::string& key) const {
    const auto found = entries_.find(key);
    if (found == entries_.end()) return 0.0;
    const auto* value = std::get_if<double>(&found->second);
    return value == nullptr ? 0.0 : *value;
}
