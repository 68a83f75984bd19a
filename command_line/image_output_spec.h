#pragma once
// The ImageSpec of an image the module writes: the source's, metadata included, as far as the
// output's format holds it and the grade leaves it true.

#include <OpenImageIO/imageio.h>

#include "command_line/image_file_traits.h"
#include "platform/host/host_frame.h"

// The data type of the frame's samples.
OIIO::TypeDesc SampleTypeOf(HostPixelFormat format);

struct OutputSpecChoice {
    OIIO::ImageSpec spec;
    bool straightAlpha = false;  // the colour is written straight, else associated with alpha
};

// Scanlines of red, green, blue and alpha when the source had one, in the chosen or the source's
// data type, at the source's data and display windows where `output`'s format holds them (else
// from the origin); a depth below 8 bits becomes the type's own, as it cannot hold a grade. Alpha
// is written straight to PNG, associated to EXR and DPX, and to TIFF as the source's was (which
// the file then says). The source's colour-space metadata goes when the choices say the grade
// changed the colour space. Without a source: RGBA of the frame's own data type.
OutputSpecChoice OutputSpecOf(const HostFrame& frame, const ImageFileTraits* source, const ImageWriteChoices& choices,
                              const OIIO::ImageOutput& output);
