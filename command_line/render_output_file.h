#pragma once
// The output file of huevista render: the image is written into a hidden temporary file beside
// it, ".NAME.huevista-partial-PID.EXT" (the same extension, which picks the format; NAME cut so
// that the whole fits a folder entry), made new, never one already there, and renamed over the
// output only once written whole. The temporary is locked while it exists, removed when a signal
// ends the render or the write fails, and temporaries that renders killed outright left in the
// folder (unlocked ones) are removed before a new one is made. So the output, the input too when
// they are the same file, is either untouched or the complete new image. An output that is
// replaced keeps its permission bits, and one the user may not write is refused, as cp does.

#include <functional>
#include <string>

class RenderOutputFile {
public:
    explicit RenderOutputFile(std::string path) : path_(std::move(path)) {}
    ~RenderOutputFile();
    RenderOutputFile(const RenderOutputFile&) = delete;
    RenderOutputFile& operator=(const RenderOutputFile&) = delete;

    // Checks that an output already there may be replaced: the user could write it in place.
    // false (and message) otherwise.
    bool checkReplaceable(std::string* message) const;

    // Removes stale temporaries of the output's folder, those whose extension `writable` accepts
    // (an image format the program writes), and makes the new, empty temporary file. false (and
    // message) when it cannot be made.
    bool makeTemporary(const std::function<bool(const std::string& extension)>& writable, std::string* message);
    const std::string& temporary() const { return temporary_; }

    // Renames the written temporary over the output, with the replaced output's permission bits.
    // false (and message) on failure, with the temporary removed.
    bool commit(std::string* message);

private:
    std::string path_;
    std::string temporary_;  // empty when none is held
    int fd_ = -1;            // the temporary's, open while it is held
};
