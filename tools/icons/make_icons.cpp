// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the window icon as the desktop's application icon, in the hicolor theme's sizes:
//   make_icons OUTPUT_FOLDER  ->  OUTPUT_FOLDER/hicolor/<n>x<n>/apps/dunivo.png
// The pixel map is scaled by nearest neighbour, down as well as up, so that every size
// keeps its hard pixel edges and its exact four colours.
#include <QDir>
#include <QImage>
#include <cstdio>

#include "assets/images.h"

namespace {

constexpr int kSizes[] = {16, 32, 48, 64, 128};

// The source pixel under the centre of each target pixel.
QImage Scaled(const dunivo::PixelMap& map, int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            image.setPixel(x, y, map.at((2 * x + 1) * map.width / (2 * size), (2 * y + 1) * map.height / (2 * size)));
    return image;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icons OUTPUT_FOLDER\n");
        return 2;
    }
    const dunivo::PixelMap& icon = dunivo::WindowIcon();
    for (const int size : kSizes) {
        const QString folder = QString("%1/hicolor/%2x%2/apps").arg(QString::fromLocal8Bit(argv[1])).arg(size);
        const QString file = folder + "/dunivo.png";
        if (!QDir().mkpath(folder) || !Scaled(icon, size).save(file, "PNG")) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
