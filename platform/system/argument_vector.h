#pragma once
// The argument vector of a program to start, built completely before the child process exists
// (between fork and exec only async-signal-safe calls are allowed in a threaded process).

#include <string>
#include <vector>

class ArgumentVector {
public:
    // argv[0] is `path`, then each argument unchanged, then the terminating null pointer.
    ArgumentVector(const std::string& path, const std::vector<std::string>& arguments) {
        words_.reserve(arguments.size() + 1);
        words_.push_back(path);
        words_.insert(words_.end(), arguments.begin(), arguments.end());
        pointers_.reserve(words_.size() + 1);
        for (auto& word : words_) pointers_.push_back(word.data());
        pointers_.push_back(nullptr);
    }
    ArgumentVector(const ArgumentVector&) = delete;
    ArgumentVector& operator=(const ArgumentVector&) = delete;

    char* const* argv() const { return pointers_.data(); }

private:
    std::vector<std::string> words_;
    std::vector<char*> pointers_;
};
