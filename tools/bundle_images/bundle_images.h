#pragma once
// The images of the plug-in's bundle, drawn here: the panels' reset button "Refresh.png" and the
// product logo "Huevista Logo.png". The build writes them into the "Resources" folder beside the
// program, where the window looks for them.

#include <QImage>
#include <QString>
#include <vector>

namespace bundleimages {

struct BundleImage {
    QString file;  // name in the Resources folder
    QImage image;
};

// A circular arrow in light grey on a transparent ground, 42 x 50 pixels. The colour wheels place
// their reset icon from the image's own size; at this size its middle falls on the wheel's reset
// point, where a click resets the wheel.
QImage refreshImage();

// A hue ring followed by the product's name in orange block letters, 800 x 200 pixels (four times
// as wide as high) on a transparent ground, so that it reads on dark and on light grounds.
QImage logoImage();

// Every image of the bundle, in a fixed order.
std::vector<BundleImage> bundleImages();

// Writes every image into `folder` (made when missing). false (and message) when one cannot be
// written.
bool writeBundleImages(const QString& folder, QString* message);

}  // namespace bundleimages
