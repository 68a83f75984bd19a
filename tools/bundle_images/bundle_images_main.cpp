// huevista-bundle-images --out DIR: writes the plug-in bundle's images into DIR. The build runs
// it to fill the "Resources" folder beside the program.

#include <cstdio>
#include <cstring>
#include <string>

#include "tools/bundle_images/bundle_images.h"

namespace {

constexpr const char* kUsage = "usage: huevista-bundle-images --out DIR";

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("%s\n\nDraws the window's own images (\"Refresh.png\" and \"Huevista Logo.png\") into DIR.\n",
                    kUsage);
        return 0;
    }
    if (argc != 3 || std::strcmp(argv[1], "--out") != 0) {
        // The first word that does not belong, or what is missing.
        const std::string why = argc > 1 && std::strcmp(argv[1], "--out") != 0
                                    ? std::string("unknown argument: ") + argv[1]
                                : argc > 3 ? std::string("unknown argument: ") + argv[3]
                                           : std::string("--out DIR is required");
        std::fprintf(stderr, "huevista-bundle-images: %s (%s)\n", why.c_str(), kUsage);
        return 2;
    }
    QString message;
    if (!bundleimages::writeBundleImages(QString::fromLocal8Bit(argv[2]), &message)) {
        std::fprintf(stderr, "huevista-bundle-images: %s\n", message.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
