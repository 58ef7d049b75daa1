// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt_images.h"

#include <QPixmap>

#include "assets/images.h"

namespace dunivo::ui {

// Copies pixel maps one pixel at a time into ARGB images, which the icon and cursor wrap.
QImage ToImage(const PixelMap& map) {
    QImage image(map.width, map.height, QImage::Format_ARGB32);
    for (int y = 0; y < map.height; ++y)
        for (int x = 0; x < map.width; ++x) image.setPixel(x, y, map.at(x, y));
    return image;
}

QIcon WindowIconImage() { return QIcon(QPixmap::fromImage(ToImage(WindowIcon()))); }

// The hot spot is the top left pixel; left out, Qt would take the centre.
QCursor FieldCursorImage() { return QCursor(QPixmap::fromImage(ToImage(FieldCursor())), 0, 0); }

}  // namespace dunivo::ui
