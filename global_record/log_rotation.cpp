#include "global_record/log_rotation.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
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

// The exclusive lock of one rotation at a time: an flock on the log folder itself, held from the
// listing to the renumbering. Two processes that start together would otherwise fold the same run
// logs into the same numbered log through their own buffers, tearing lines and copying a run log
// twice; the one that finds the lock taken leaves the folding to the other. Locking the folder
// leaves no lock file among the user's logs.
class RotationLock {
public:
    explicit RotationLock(const std::string& folder) {
        fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0) return;
        int locked;
        while ((locked = ::flock(fd_, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {}
        if (locked != 0) {
            busy_ = errno == EWOULDBLOCK;
            if (!busy_) shrLog("Error locking the folder %s: %s\n", folder.c_str(), std::strerror(errno));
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
    // Another process's rotation holds it.
    bool busy() const { return busy_; }

private:
    int fd_ = -1;
    bool busy_ = false;
};

// Opens a log file without following a symbolic link and without waiting on a pipe planted under
// its name; -1 unless it is a regular file. The descriptor blocks as usual once open.
int openRegularLogFile(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    const int status = ::fcntl(fd, F_GETFL);
    if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return fd;
}

// The number of "\n" in a file; 0 when it cannot be read.
std::uint64_t countLines(const std::string& path) {
    const int fd = openRegularLogFile(path, O_RDONLY);
    if (fd < 0) return 0;
    std::uint64_t lines = 0;
    char buffer[1 << 16];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
        if (got > 0) lines += static_cast<std::uint64_t>(std::count(buffer, buffer + got, '\n'));
    ::close(fd);
    return lines;
}

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using OwnedFile = std::unique_ptr<FILE, FileCloser>;

OwnedFile openForAppend(const std::string& path) {
    const int fd = openRegularLogFile(path, O_WRONLY | O_APPEND | O_CREAT);
    OwnedFile file(fd >= 0 ? ::fdopen(fd, "a") : nullptr);
    if (!file) {
        const int error = errno == ELOOP ? EINVAL : errno;  // a link planted under the name
        if (fd >= 0) ::close(fd);
        shrLog("Error opening file %s: %s\n", path.c_str(), std::strerror(error));
    }
    return file;
}

// One earlier run log, opened for reading with the exclusive lock held, so that no other
// process writes it while it is folded. Not opened when another process holds it, nor when the
// name no longer holds a regular file.
class LockedRunLog {
public:
    explicit LockedRunLog(const std::string& path) {
        const int fd = openRegularLogFile(path, O_RDONLY);
        if (fd < 0) {
            shrLog("Error opening file %s: %s\n", path.c_str(), std::strerror(errno == ELOOP ? EINVAL : errno));
            return;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK) shrLog("Error locking file %s: %s\n", path.c_str(), std::strerror(errno));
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

// The numbered log that receives the run logs. Opened, and when need be created, only when a
// run log is about to be folded into it: a rotation that folds nothing makes no numbered log and
// so never pushes the oldest one out.
class FoldTarget {
public:
    FoldTarget(std::string folder, std::vector<std::string>& numbered, std::size_t highestNumber)
        : folder_(std::move(folder)), numbered_(numbered), highestNumber_(highestNumber) {
        if (!numbered_.empty()) {
            const std::uint64_t lines = countLines(numbered_.back());
            if (lines <= kNumberedLogLineLimit) {
                path_ = numbered_.back();
                lines_ = lines;
            }
        }
    }

    // The open target for the next run log: the current one while it holds at most the line
    // limit, else a new numbered log after the highest number in use (so that it never lands on
    // an existing log when the numbers have a gap: 01 and 03 give 04, not 03; the renumbering at
    // the end brings every name back to 01, 02 and so on). Null when it cannot be opened.
    FILE* next() {
        if (path_.empty() || lines_ > kNumberedLogLineLimit) {
            file_.reset();
            path_ = numberedLogPath(folder_, ++highestNumber_);
            lines_ = 0;
            file_ = openForAppend(path_);
            if (!file_) return nullptr;
            numbered_.push_back(path_);
        } else if (!file_) {
            file_ = openForAppend(path_);
        }
        return file_.get();
    }

    std::uint64_t& lines() { return lines_; }

private:
    std::string folder_;
    std::vector<std::string>& numbered_;
    std::size_t highestNumber_;
    std::string path_;  // empty: no target yet
    std::uint64_t lines_ = 0;
    OwnedFile file_;
};

enum class FoldResult { folded, left, stop };

// Folds one run log into the target and deletes it. A run log that is held by another process or
// cannot be read through stays in place; `stop` when the target cannot be opened or written.
FoldResult foldRunLog(const std::string& path, FoldTarget& fold) {
    LockedRunLog source(path);
    if (!source.file()) return FoldResult::left;
    FILE* target = fold.next();
    if (!target) return FoldResult::stop;
    const std::string header = fs::path(path).filename().string() + "\n";
    if (std::fwrite(header.data(), 1, header.size(), target) != header.size() || std::fflush(target) != 0) {
        shrLog("Error writing file: %s\n", std::strerror(errno));
        return FoldResult::stop;
    }
    std::uint64_t copied = 0;
    const bool ok = copyLines(source.file(), target, copied);
    fold.lines() += copied;
    if (!ok) {
        // Keep the run log: whatever was copied of it is a duplicate, never a loss.
        shrLog("Could not fold the file %s; it is kept.\n", path.c_str());
        return std::ferror(target) ? FoldResult::stop : FoldResult::left;
    }
    std::error_code error;
    if (!fs::remove(path, error)) {
        if (error) throw fs::filesystem_error("Failed to delete the file", path, error);
        shrLog("Failed to delete the file: %s\n", path.c_str());
    }
    return FoldResult::folded;
}

// Renames without replacing an existing file, so a renumbering never overwrites another log (nor
// a link planted under a wanted name).
int renameNoReplace(const std::string& from, const std::string& to) {
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
}

void rotate(const std::string& folder, const std::string& excluded) {
    const RotationLock lock(folder);
    if (lock.busy()) return;  // another process is rotating
    if (!lock.held()) {
        // The folder cannot be opened (most often it is missing): listing it raises the error,
        // which ends the rotation with its message.
        fs::directory_iterator{folder};
        return;
    }

    // 1.
    const std::regex runPattern(prefix() + R"(\d{4}-\d{2}-\d{2}-\d{2}-\d{2}-\d{2}\.txt)");
    const std::regex numberedPattern(prefix() + R"(\d{2}\.txt)");

    // 2. Only regular files take part: a symbolic link or anything else under a log name is
    // treated as absent (said once), so nothing is ever read or written through it. Its number
    // still counts as in use, so that no new numbered log is opened under its name.
    std::vector<std::string> runLogs;
    std::vector<std::string> numbered;
    std::size_t highestNumber = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix(), 0) != 0 || entry.path().extension() != ".txt") continue;
        const bool run = std::regex_match(name, runPattern);
        const bool numberedName = !run && std::regex_match(name, numberedPattern);
        if (!run && !numberedName) continue;
        if (numberedName) highestNumber = std::max(highestNumber, numberOfNumberedLog(name));
        std::error_code error;
        if (entry.symlink_status(error).type() != fs::file_type::regular || error) {
            shrLog("Ignoring %s: not a regular file\n", entry.path().c_str());
            continue;
        }
        (run ? runLogs : numbered).push_back(entry.path().string());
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

    // 6 to 10: the target is chosen now, and opened or made when the first run log is folded.
    {
        FoldTarget target(folder, numbered, highestNumber);
        for (const std::string& runLog : runLogs)
            if (foldRunLog(runLog, target) == FoldResult::stop) break;
    }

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
