#pragma once
// The loaders' and the GPU objects' exceptions: each derived from std::runtime_error and carrying
// its message.

#include <exception>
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

namespace RS {

// Inside a catch block: the message of the exception being handled, its what() text, or
// "unknown exception" for one that does not derive from std::exception.
inline const char* CurrentExceptionText() noexcept {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

}  // namespace RS
