// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QBackingStore>
#include <QImage>
#include <cmath>

#include "surface/surface.h"
#include "window/main_window.h"
#include "window/playfield_widget.h"

namespace dunivo::test {

// What the window shows of the field, in device pixels, straight from its backing store.
inline QImage ShownField(ui::MainWindow& window) {
    QBackingStore* backing = window.backingStore();
    auto* store = backing ? dynamic_cast<QImage*>(backing->paintDevice()) : nullptr;
    // The result is a null image when the window has no backing store or the store does not paint
    // into a QImage.
    if (!store) return {};
    const qreal ratio = store->devicePixelRatio();
    const QRect field(window.playfield()->mapTo(&window, QPoint(0, 0)), window.playfield()->size());
    // Widget geometry is in logical pixels, the store in device pixels: at ratio 1.5, x = 11 gives
    // 16.5, rounded to 17.
    const QRect device(std::lround(field.x() * ratio), std::lround(field.y() * ratio),
                       std::lround(field.width() * ratio), std::lround(field.height() * ratio));
    return store->copy(device).convertToFormat(QImage::Format_RGB32);
}

inline QImage CoreField(const Surface& field) {
    // This QImage constructor only wraps the surface's memory; copy() makes the result independent
    // of later drawing.
    return QImage(reinterpret_cast<const uchar*>(field.Bits()), field.Width(), field.Height(), field.Width() * 4,
                  QImage::Format_RGB32)
        .copy();
}

}  // namespace dunivo::test
