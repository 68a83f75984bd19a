#pragma once
// The loaders' and the GPU objects' exceptions: each derived from std::runtime_error and carrying
// its message.

#include <stdexcept>
#include <string>

namespace RS::Exception {

class MEMORYexception : public std::runtime_error {
public:
    explicit MEMORYexception(const std::string& message) : std::runtime_error(message) {}
};

class FILESYSTEMexception : public std::runtime_error {
public:
    explicit FILESYSTEMexception(const std::string& message) : std::runtime_error(message) {}
};

class INVALID_DATAexception : public std::runtime_error {
public:
    explicit INVALID_DATAexception(const std::string& message) : std::runtime_error(message) {}
};

class MetalException : public std::runtime_error {
public:
    explicit MetalException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace RS::Exception
