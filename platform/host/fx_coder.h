#pragma once
// A keyed coder: what a custom parameter value writes itself into and is read back from. The host
// keeps custom values in their coded form, as it keeps them in a project.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

class FxCoder {
public:
    void encodeBytes(const void* bytes, std::size_t length, const std::string& key);
    void encodeDouble(double value, const std::string& key);

    bool containsValueForKey(const std::string& key) const;
    // The bytes under key and their count; nullptr and 0 when the key is absent or holds no bytes.
    const std::uint8_t* decodeBytesForKey(const std::string& key, std::size_t* returnedLength) const;
    // The double under key; 0.0 when the key is absent or holds no double.
    double decodeDoubleForKey(const std::string& key) const;

    bool operator==(const FxCoder&) const = default;

private:
    std::map<std::string, std::variant<double, std::vector<std::uint8_t>>> entries_;
};
