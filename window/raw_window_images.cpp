#include "window/raw_window_images.h"

#include "global_record/global_data.h"
#include "global_record/ns_bitmap_image_rep.h"
#include "window/window_controller_access.h"

QImage rawWindowImage(int index) {
    const GlobalData* record = windowGlobalRecord();
    if (record == nullptr || index < 0 || index >= kHSLImageCount) return QImage();
    const std::shared_ptr<NSBitmapImageRep>& rep = record->hslImages[index];
    if (!rep || rep->pixelsWide() == 0 || rep->pixelsHigh() == 0) return QImage();
    // Rows from the top, R, G, B, A bytes: as the toolkit's RGBA8888 (not premultiplied).
    return QImage(rep->bitmapData(), rep->pixelsWide(), rep->pixelsHigh(), rep->bytesPerRow(), QImage::Format_RGBA8888)
        .copy();
}
