#pragma once
// Images in and out of the host (EXR, DPX, TIFF, PNG and the other formats OpenImageIO reads).
// The image library is large and slow to load, so it lives in its own module,
// "libhv_image_files.so", loaded on the first read or write: commands that touch no image never
// load it. Every fault is one line of text.

#include <memory>
#include <optional>
#include <string>

#include "platform/host/host_frame.h"

// What a written image copies from the image it was made from: the file's data type, compression,
// metadata, windows and alpha. Opaque outside the module.
struct ImageFileTraits;

struct ImageFile {
    HostFrame frame;
    int channels = 0;  // read: 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA
    std::shared_ptr<const ImageFileTraits> traits;
    // One line naming the channels read and those left out, when the file has others than its
    // colour and alpha or holds its colour in a layer; empty otherwise.
    std::string notice;
};

// How to write an image; empty: as the image it was made from.
struct ImageWriteChoices {
    std::string dataType;     // "uint8", "uint16", "half" or "float"
    std::string compression;  // a compression of the output's format, as "zip" or "dwaa:45"
    // The grade put the pixels into another colour space than the source's: its colour-space
    // metadata (primaries, transfer, colour-space names, ICC profile) is not copied.
    bool colourSpaceChanged = false;
};

// The module's functions. Reads and writes convert on every core and hand whole images to the
// image library, which reads and writes them on its own threads.
class ImageFiles {
public:
    virtual ~ImageFiles() = default;

    // The first subimage of the file as a frame of that pixel format: its red, green and blue
    // channels by name (grey copied to all three) and the channel it marks as alpha (else 1),
    // colour straight or associated with alpha as the file holds it; nullopt (and message) when it
    // cannot be read.
    virtual std::optional<ImageFile> read(const std::string& path, HostPixelFormat format, std::string* message) = 0;

    // Checks that a file of that name could be written (a known format, an existing folder) before
    // any work is spent on it; false and message otherwise.
    virtual bool canWrite(const std::string& path, std::string* message) = 0;

    // Writes the frame as the file's name `path` says (its extension picks the format), with red,
    // green and blue, and alpha when the source had one, associated with the colour as the format
    // holds it. The data type, compression, windows and metadata are the source's where the format
    // can hold them (else the format's own), unless chosen; without a source, RGBA of the frame's
    // own data type. The bytes go into `into`, an empty
    // regular file the caller made (of the same extension) and puts in place afterwards; every
    // write is checked up to and including the close. false (and message, naming `path`) when the
    // file was not written whole: a full disk, a file-size limit, an encoder's failure.
    virtual bool write(const std::string& path, const std::string& into, const HostFrame& frame,
                       const ImageFileTraits* source, const ImageWriteChoices& choices, std::string* message) = 0;
};

// The module's entry point, looked up by name after loading.
extern "C" ImageFiles* HuevistaImageFiles();
#define HUEVISTA_IMAGE_FILES_ENTRY "HuevistaImageFiles"

// The module, loaded on first use from the setting HUEVISTA_IMAGE_LIBRARY when set, else beside
// the executable, else from the build tree; nullptr (and message) when it cannot be loaded. Under
// an address-space limit (RLIMIT_AS) it is loaded only once a child copy of the process loaded
// it (a library short of memory in its initialiser ends the process that loads it), and the
// threads its libraries start while it loads get small stacks: so it is loaded before the
// command starts threads of its own (see ImageFilesLoadFirst). A library that does not fit is
// said to be short of memory.
ImageFiles* LoadImageFiles(std::string* message);

// Whether a command loads the module before it starts any thread: under an address-space limit.
bool ImageFilesLoadFirst();
