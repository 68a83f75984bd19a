// huevista-bundle-images --out DIR: writes the plug-in bundle's images into DIR. The build runs
// it to fill the "Resources" folder beside the program.

#include <cstdio>
#include <cstring>

#include "tools/bundle_images/bundle_images.h"

int main(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "--out") != 0) {
        std::fprintf(stderr, "usage: huevista-bundle-images --out DIR\n");
        return 2;
    }
    QString message;
    if (!bundleimages::writeBundleImages(QString::fromLocal8Bit(argv[2]), &message)) {
        std::fprintf(stderr, "huevista-bundle-images: %s\n", message.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
