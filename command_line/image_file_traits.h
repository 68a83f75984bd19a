#pragma once
// What the image module keeps of a file it read, for the image written from it.

#include <OpenImageIO/imageio.h>

#include "command_line/image_files.h"

struct ImageFileTraits {
    OIIO::ImageSpec spec;        // the source file's, with its metadata
    bool alpha = false;          // an alpha channel was read
    bool straightAlpha = false;  // the file's colour is straight, not associated with its alpha
};
