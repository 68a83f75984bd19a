#pragma once
#include <QImage>

// The HSL editor's button images: for each channel (0 hue, 1 saturation, 2 lightness) a 64 x 64
// light image (selected) and a dark one, and the 40 x 62 colour picker image. Drawn here from the
// colour science, for a process whose global record holds no raw window images.
QImage hslChannelImage(int channel, bool light);
QImage hslColorPickerImage();
