#pragma once
// The colour pick files: the one channel through which the companion colour picker hands a picked
// colour to the window's pickers. A pick file is ASCII text of four decimal numbers separated by
// ":": the system uptime in seconds at the pick, then red, green and blue.
//
// The files live in a folder that every user can write to, so a reader trusts nothing in it: only
// a regular file (never through a symbolic link) owned by the user running the window, of at most
// kMaxPickFileSize bytes, is read; only four finite numbers make a pick, and a time stamp ahead of
// the reader's clock is refused. The writer replaces the file in one step (a temporary
// file in the same folder, then a rename), so a reader never sees half a pick.

#include <cstddef>
#include <string>

#include "maths/vector3.h"

namespace pick_file {

enum class Kind { source, target };

inline constexpr double kPollInterval = 0.1;   // seconds between two reads of a poll
inline constexpr double kFreshFor = 5.0;       // a pick is fresh while less than this old
inline constexpr double kPollTimeout = 120.0;  // a poll gives up this long after its start
inline constexpr std::size_t kMaxPickFileSize = 4096;

// The folder of the pick files: $HUEVISTA_PICK_DIR when set and not empty, else "/var/tmp".
std::string pickFolder();
// pickFolder() + "/HV_SourceColor.txt" or "/HV_TargetColor.txt".
std::string pickFilePath(Kind kind);
// "-source" or "-target": the companion picker's argument for the kind.
const char* pickArgument(Kind kind);

struct Pick {
    double time = 0.0;  // uptime in seconds at the pick
    math::vector3<float> colour{0.0f, 0.0f, 0.0f};
};

// Parses the text of a pick file: at least four fields separated by ":", each read by its leading
// decimal number (leading blanks skipped; no number reads as 0). False for fewer than four fields,
// and for a time or colour that is not finite (the colour in single precision).
bool parsePickText(const std::string& text, Pick& pick);

// The text of a pick, in the C locale's number format whatever the process's locale.
std::string formatPickText(const Pick& pick);

// One read of a kind's pick file at uptime `now` (seconds), as a poll makes it.
enum class ReadStatus {
    absent,     // no file yet: keep polling quietly
    failed,     // the file could not be read or is not taken (another user's, a time stamp
                // ahead of the clock; message set): log it, keep polling
    malformed,  // not a pick (too few fields, a value not finite): keep polling
    stale,      // the pick is kFreshFor seconds old or older: stop, the file stays
    picked,     // a fresh pick (pick set); the file has been deleted
};
// What tells one file under a pick file's name from another: its size and time stamp (of the
// name itself, when it is a link). Equal stamps mean the same file, unchanged.
struct FileStamp {
    long long size = -1;
    long long modifiedSeconds = 0;
    long nanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
};
struct ReadResult {
    ReadStatus status = ReadStatus::absent;
    Pick pick;
    std::string message;  // why the read failed
    FileStamp stamp;      // of the file that failed
};
ReadResult readPickFile(const std::string& path, double now);

// Deletes the pick file of a kind; a missing file is no error.
void removePickFile(Kind kind);

// Writes a pick to `path` atomically. False with `message` set when it could not be written.
bool writePickFile(const std::string& path, const Pick& pick, std::string& message);

}  // namespace pick_file
