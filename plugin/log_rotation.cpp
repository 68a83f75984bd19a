#include "plugin/log_rotation.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
// GCC 12 warns falsely (maybe-uninitialized) inside the standard regex's std::function members
// when optimising with the sanitizers.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#else
#include <regex>
#endif
#include <stdexcept>
#include <vector>

#include "platform/log/shr_log.h"

namespace fs = std::filesystem;

namespace {

const std::string& prefix() {
    static const std::string text(kLogPrefix);
    return text;
}

std::string numberedLogPath(const std::string& folder, std::size_t number) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d", static_cast<int>(number));
    return folder + prefix() + digits + ".txt";
}

// The number a numbered log's path carries (its digits between the prefix and ".txt").
std::size_t numberOfNumberedLog(const std::string& path) {
    const std::string name = fs::path(path).filename().string();
    return static_cast<std::size_t>(std::stoi(name.substr(prefix().size(), name.size() - prefix().size() - 4)));
}

// A new numbered log comes after the highest number in use, so that it never lands on an
// existing log when the numbers have a gap (01 and 03: the new one is 04, not 03). The renumbering
// at the end of the rotation brings every name back to 01, 02 and so on.
std::string nextNumberedLogPath(const std::string& folder, const std::vector<std::string>& numbered) {
    std::size_t highest = 0;
    for (const std::string& path : numbered) highest = std::max(highest, numberOfNumberedLog(path));
    return numberedLogPath(folder, highest + 1);
}

// The exclusive lock of one rotation at a time: a lock file in the log folder, held (flock) from
// the listing to the renumbering. Two processes that start together would otherwise fold the
// same run logs into the same numbered log through their own buffers, tearing lines and copying
// a run log twice; the one that finds the lock taken leaves the folding to the other.
class RotationLock {
public:
    explicit RotationLock(const std::string& folder) {
        const std::string path = folder + kRotationLockFileName;
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0) {
            shrLog("Error opening file %s: %s\n", path.c_str(), std::strerror(errno));
            return;
        }
        int locked;
        while ((locked = ::flock(fd_, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
        }
        if (locked != 0) {
            if (errno != EWOULDBLOCK) shrLog("Error locking file %s: %s\n", path.c_str(), std::strerror(errno));
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~RotationLock() {
        if (fd_ >= 0) ::close(fd_);  // releases the lock
    }
    RotationLock(const RotationLock&) = delete;
    RotationLock& operator=(const RotationLock&) = delete;

    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// The number of "\n" in a file; 0 when it cannot be read.
std::uint64_t countLines(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return 0;
    std::uint64_t lines = 0;
    char buffer[1 << 16];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        lines += static_cast<std::uint64_t>(std::count(buffer, buffer + got, '\n'));
    std::fclose(file);
    return lines;
}

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using OwnedFile = std::unique_ptr<FILE, FileCloser>;

OwnedFile openForAppend(const std::string& path) {
    OwnedFile file(std::fopen(path.c_str(), "a"));
    if (!file) shrLog("Error opening file %s: %s\n", path.c_str(), std::strerror(errno));
    return file;
}

// One earlier run log, opened for reading with the exclusive lock held, so that no other
// process writes it while it is folded. Not opened when another process holds it.
class LockedRunLog {
public:
    explicit LockedRunLog(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            shrLog("Error opening file %s: %s\n", path.c_str(), std::strerror(errno));
            return;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK)
                shrLog("Error locking file %s: %s\n", path.c_str(), std::strerror(errno));
            ::close(fd);  // still written by a running process: left alone
            return;
        }
        file_ = ::fdopen(fd, "r");
        if (!file_) ::close(fd);
    }
    ~LockedRunLog() {
        if (file_) std::fclose(file_);  // releases the lock
    }
    LockedRunLog(const LockedRunLog&) = delete;
    LockedRunLog& operator=(const LockedRunLog&) = delete;

    FILE* file() const { return file_; }

private:
    FILE* file_ = nullptr;
};

// Copies the run log's lines to the target, each with its "\n". False when the source could not
// be read through or the target not written; `copied` counts the lines written.
bool copyLines(FILE* source, FILE* target, std::uint64_t& copied) {
    char* line = nullptr;
    std::size_t capacity = 0;
    ssize_t length;
    bool ok = true;
    while ((length = ::getline(&line, &capacity, source)) > 0) {
        const std::size_t body = static_cast<std::size_t>(length) - (line[length - 1] == '\n' ? 1 : 0);
        if (std::fwrite(line, 1, body, target) != body || std::fputc('\n', target) == EOF) {
            ok = false;
            break;
        }
        ++copied;
    }
    std::free(line);
    if (std::ferror(source)) ok = false;
    if (std::fflush(target) != 0 || std::ferror(target)) ok = false;
    return ok;
}

// Folds one run log into the target and deletes it; false when the rotation must stop (the
// target cannot be written). A run log that is held by another process or cannot be read
// through stays in place.
bool foldRunLog(const std::string& path, FILE* target, std::uint64_t& targetLines) {
    LockedRunLog source(path);
    if (!source.file()) return true;
    const std::string header = fs::path(path).filename().string() + "\n";
    if (std::fwrite(header.data(), 1, header.size(), target) != header.size() || std::fflush(target) != 0) {
        shrLog("Error writing file: %s\n", std::strerror(errno));
        return false;
    }
    std::uint64_t copied = 0;
    const bool ok = copyLines(source.file(), target, copied);
    targetLines += copied;
    if (!ok) {
        // Keep the run log: whatever was copied of it is a duplicate, never a loss.
        shrLog("Could not fold the file %s; it is kept.\n", path.c_str());
        return !std::ferror(target);
    }
    std::error_code error;
    if (!fs::remove(path, error)) {
        if (error) throw fs::filesystem_error("Failed to delete the file", path, error);
        shrLog("Failed to delete the file: %s\n", path.c_str());
    }
    return true;
}

// Renames without replacing an existing file, so a renumbering never overwrites another log.
int renameNoReplace(const std::string& from, const std::string& to) {
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
}

void rotate(const std::string& folder, const std::string& excluded) {
    const RotationLock lock(folder);
    if (!lock.held()) return;  // another process is rotating (or the folder is missing)

    // 1.
    const std::regex runPattern(prefix() + R"(\d{4}-\d{2}-\d{2}-\d{2}-\d{2}-\d{2}\.txt)");
    const std::regex numberedPattern(prefix() + R"(\d{2}\.txt)");

    // 2.
    std::vector<std::string> runLogs;
    std::vector<std::string> numbered;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix(), 0) != 0 || entry.path().extension() != ".txt") continue;
        if (std::regex_match(name, runPattern))
            runLogs.push_back(entry.path().string());
        else if (std::regex_match(name, numberedPattern))
            numbered.push_back(entry.path().string());
    }

    // 3.
    std::sort(runLogs.begin(), runLogs.end());
    std::sort(numbered.begin(), numbered.end());

    // 4.
    if (!runLogs.empty() && fs::path(runLogs.back()) == fs::path(excluded)) runLogs.pop_back();
    if (runLogs.empty()) return;

    // 5.
    const int age = static_cast<int>(
        std::difftime(convert_log_filename_to_time(excluded), convert_log_filename_to_time(runLogs.back())));
    if (age < kRotationMinimumAgeSeconds) return;

    // 6, 7.
    std::string targetPath;
    std::uint64_t targetLines = 0;
    if (!numbered.empty()) {
        const std::uint64_t lines = countLines(numbered.back());
        if (lines <= kNumberedLogLineLimit) {
            targetPath = numbered.back();
            targetLines = lines;
        }
    }
    if (targetPath.empty()) {
        targetPath = nextNumberedLogPath(folder, numbered);
        numbered.push_back(targetPath);
        targetLines = 0;
    }

    // 8.
    OwnedFile target = openForAppend(targetPath);
    if (!target) return;

    // 9.
    for (const std::string& runLog : runLogs) {
        if (targetLines > kNumberedLogLineLimit) {
            target.reset();
            targetPath = nextNumberedLogPath(folder, numbered);
            target = openForAppend(targetPath);
            if (!target) return;
            numbered.push_back(targetPath);
            targetLines = 0;
        }
        if (!foldRunLog(runLog, target.get(), targetLines)) break;
    }

    // 10.
    target.reset();

    // 11.
    while (numbered.size() > kNumberedLogsKept) {
        std::error_code error;
        fs::remove(numbered.front(), error);
        if (error)
            shrLog("Failed to delete the file: %s. Error: %s\n", numbered.front().c_str(), error.message().c_str());
        numbered.erase(numbered.begin());
    }

    // 12.
    for (std::size_t i = 0; i < numbered.size(); ++i) {
        const std::string wanted = numberedLogPath(folder, i + 1);
        if (numbered[i] != wanted && renameNoReplace(numbered[i], wanted) != 0)
            shrLog("Failed to rename the file: %s to %s. Error: %s\n", numbered[i].c_str(), wanted.c_str(),
                   std::strerror(errno));
        numbered[i] = wanted;
    }
}

}  // namespace

std::string RunLogFileName(const std::tm& start) {
    char name[128];
    std::snprintf(name, sizeof name, "%s%i-%02i-%02i-%02i-%02i-%02i.txt", prefix().c_str(), start.tm_year + 1900,
                  start.tm_mon + 1, start.tm_mday, start.tm_hour, start.tm_min, start.tm_sec);
    return name;
}

std::time_t convert_log_filename_to_time(const std::string& path) {
    static const std::regex timePattern(".*" + prefix() + R"((\d{4})-(\d{2})-(\d{2})-(\d{2})-(\d{2})-(\d{2})\.txt)");
    std::smatch match;
    if (!std::regex_match(path, match, timePattern)) throw std::runtime_error("Invalid filename format.");
    std::tm time{};  // all zero: daylight saving time counts as not in effect
    time.tm_year = std::stoi(match[1].str()) - 1900;
    time.tm_mon = std::stoi(match[2].str()) - 1;
    time.tm_mday = std::stoi(match[3].str());
    time.tm_hour = std::stoi(match[4].str());
    time.tm_min = std::stoi(match[5].str());
    time.tm_sec = std::stoi(match[6].str());
    return std::mktime(&time);
}

void RotateLogsThreadMain(std::string logFolder, std::string excluded) {
    try {
        rotate(logFolder, excluded);
    } catch (const std::exception& e) {
        shrLog("%s\n", e.what());
    }
}
