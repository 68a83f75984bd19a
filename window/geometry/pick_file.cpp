#include "window/geometry/pick_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace pick_file {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The leading decimal number of a field: blanks, an optional sign, digits with an optional
// fraction, an optional exponent. A field without one reads as 0. Not finite (NaN) when the number
// is too large for a double.
double leadingNumber(const std::string& field) {
    std::size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t' || field[i] == '\n' || field[i] == '\r')) ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
    const std::size_t start = i;
    std::size_t digits = 0;
    while (i < field.size() && isDigit(field[i])) ++i, ++digits;
    if (i < field.size() && field[i] == '.') {
        ++i;
        while (i < field.size() && isDigit(field[i])) ++i, ++digits;
    }
    if (digits == 0) return 0.0;
    if (i < field.size() && (field[i] == 'e' || field[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < field.size() && (field[j] == '+' || field[j] == '-')) ++j;
        if (j < field.size() && isDigit(field[j])) {
            while (j < field.size() && isDigit(field[j])) ++j;
            i = j;
        }
    }
    double value = 0.0;
    const auto error = std::from_chars(field.data() + start, field.data() + i, value).ec;
    if (error == std::errc::result_out_of_range) return std::nan("");
    if (error != std::errc()) return 0.0;
    return negative ? -value : value;
}

std::vector<std::string> splitFields(const std::string& text) {
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (;;) {
        const std::size_t colon = text.find(':', from);
        fields.push_back(text.substr(from, colon == std::string::npos ? std::string::npos : colon - from));
        if (colon == std::string::npos) return fields;
        from = colon + 1;
    }
}

void appendNumber(std::string& out, double value, int decimals) {
    char buffer[512];  // room for any finite double in fixed notation
    const auto result = decimals < 0
                            ? std::to_chars(buffer, buffer + sizeof buffer, value)
                            : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    out.append(buffer, result.ptr);
}

void appendNumber(std::string& out, float value) {
    char buffer[64];  // the shortest form of a float is far shorter
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

std::string errorText(const char* what, int error) { return std::string(what) + ": " + std::strerror(error); }

FileStamp stampOf(const struct stat& info) {
    return {static_cast<long long>(info.st_size), static_cast<long long>(info.st_mtim.tv_sec), info.st_mtim.tv_nsec};
}

// The stamp of the name itself (a link is not followed); unknown (size -1) when it is gone.
FileStamp stampOfName(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? stampOf(info) : FileStamp{};
}

}  // namespace

std::string pickFolder() {
    const char* folder = std::getenv("HUEVISTA_PICK_DIR");
    if (folder != nullptr && folder[0] != '\0') return folder;
    return "/var/tmp";
}

std::string pickFilePath(Kind kind) {
    return pickFolder() + (kind == Kind::source ? "/HV_SourceColor.txt" : "/HV_TargetColor.txt");
}

const char* pickArgument(Kind kind) { return kind == Kind::source ? "-source" : "-target"; }

bool parsePickText(const std::string& text, Pick& pick) {
    const std::vector<std::string> fields = splitFields(text);
    if (fields.size() < 4) return false;
    const double time = leadingNumber(fields[0]);
    const float r = static_cast<float>(leadingNumber(fields[1]));
    const float g = static_cast<float>(leadingNumber(fields[2]));
    const float b = static_cast<float>(leadingNumber(fields[3]));
    if (!std::isfinite(time) || !std::isfinite(r) || !std::isfinite(g) || !std::isfinite(b)) return false;
    pick.time = time;
    pick.colour = {r, g, b};
    return true;
}

std::string formatPickText(const Pick& pick) {
    std::string text;
    appendNumber(text, pick.time, 3);
    text += ':';
    appendNumber(text, pick.colour.x);
    text += ':';
    appendNumber(text, pick.colour.y);
    text += ':';
    appendNumber(text, pick.colour.z);
    return text;
}

ReadResult readPickFile(const std::string& path, double now) {
    ReadResult result;
    // Never through a symbolic link, and without waiting on a pipe planted under the name.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return result;
        result.status = ReadStatus::failed;
        result.message = errorText(path.c_str(), errno);
        result.stamp = stampOfName(path);
        return result;
    }
    struct stat info {};
    std::string text;
    if (::fstat(fd, &info) != 0) {
        result.message = errorText(path.c_str(), errno);
        result.stamp = stampOfName(path);
    } else if (result.stamp = stampOf(info); !S_ISREG(info.st_mode)) {
        result.message = path + ": not a regular file";
    } else if (info.st_uid != ::geteuid()) {
        // Planted by another user of the shared folder: it could hold any colour and any time.
        result.message = path + ": owned by another user";
    } else if (info.st_size < 0 || static_cast<std::size_t>(info.st_size) > kMaxPickFileSize) {
        result.message = path + ": larger than a pick file can be";
    } else {
        char buffer[kMaxPickFileSize + 1];
        std::size_t filled = 0;
        for (;;) {
            const ssize_t n = ::read(fd, buffer + filled, sizeof buffer - filled);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                result.message = errorText(path.c_str(), errno);
                break;
            }
            if (n == 0) break;
            filled += static_cast<std::size_t>(n);
            if (filled == sizeof buffer) {  // grew past the bound while being read
                result.message = path + ": larger than a pick file can be";
                break;
            }
        }
        if (result.message.empty()) text.assign(buffer, filled);
    }
    ::close(fd);
    if (!result.message.empty()) {
        result.status = ReadStatus::failed;
        return result;
    }

    if (!parsePickText(text, result.pick)) {
        result.status = ReadStatus::malformed;
        return result;
    }
    if (result.pick.time > now) {
        // No pick is made after the moment it is read: such a file would pass as fresh for as
        // long as the clock has not caught up with it.
        result.status = ReadStatus::failed;
        result.message = path + ": time stamp ahead of the clock";
        return result;
    }
    if (!(now - result.pick.time < kFreshFor)) {
        result.status = ReadStatus::stale;
        return result;
    }
    ::unlink(path.c_str());  // an error in deleting is ignored
    result.status = ReadStatus::picked;
    return result;
}

void removePickFile(Kind kind) { ::unlink(pickFilePath(kind).c_str()); }

bool writePickFile(const std::string& path, const Pick& pick, std::string& message) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    std::string temporary = folder + "/.HV_pick_XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        message = errorText(folder.c_str(), errno);
        return false;
    }
    const std::string text = formatPickText(pick);
    std::size_t written = 0;
    bool ok = ::fchmod(fd, 0644) == 0;
    while (ok && written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ok = false;
        else
            written += static_cast<std::size_t>(n);
    }
    if (!ok) message = errorText(temporary.c_str(), errno);
    if (::close(fd) != 0 && ok) {
        ok = false;
        message = errorText(temporary.c_str(), errno);
    }
    // rename replaces the name itself, never what a link planted under it points at.
    if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        message = errorText(path.c_str(), errno);
    }
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

}  // namespace pick_file
