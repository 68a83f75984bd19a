#pragma once
// The output file of huevista render: the image is written into a hidden temporary file beside
// it, ".NAME.partial-PID.EXT" (the same extension, which picks the format), made new, never one
// already there, and renamed over the output only once written whole. The temporary is held for
// removal on SIGINT and SIGTERM, removed when the write fails, and temporaries that renders killed
// outright left in the folder are removed before a new one is made. So the output, the input too
// when they are the same file, is either untouched or the complete new image.

#include <string>

class RenderOutputFile {
public:
    explicit RenderOutputFile(std::string path) : path_(std::move(path)) {}
    ~RenderOutputFile();
    RenderOutputFile(const RenderOutputFile&) = delete;
    RenderOutputFile& operator=(const RenderOutputFile&) = delete;

    // Removes stale temporaries of the output's folder and makes the new, empty temporary file.
    // false (and message) when it cannot be made.
    bool makeTemporary(std::string* message);
    const std::string& temporary() const { return temporary_; }

    // Renames the written temporary over the output. false (and message) on failure, with the
    // temporary removed.
    bool commit(std::string* message);

private:
    std::string path_;
    std::string temporary_;  // empty when none is held
};
