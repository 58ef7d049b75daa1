// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QCursor>
#include <QImage>
#include <QPoint>
#include <QSize>

#include "qt_images.h"
#include "surface/pixel_map.h"

namespace dunivo::test {
namespace {

// A picture wider than high, with an opaque, a clear and a half-clear pixel, so that a
// swapped axis or a lost alpha shows.
TEST(QtImages, APictureBecomesAnImagePixelForPixel) {
    const PixelMap map = DecodePixelMap({"abc", "cba"}, {{'a', 0xff102030u}, {'b', 0x00000000u}, {'c', 0x80405060u}});
    const QImage image = ui::ToImage(map);
    ASSERT_EQ(image.size(), QSize(3, 2));
    const QRgb rows[2][3] = {{0xff102030u, 0x00000000u, 0x80405060u}, {0x80405060u, 0x00000000u, 0xff102030u}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(image.pixel(x, y), rows[y][x]) << x << ", " << y;
}

// The field's pointer points with its top-left pixel.
TEST(QtImages, TheFieldPointerPointsWithItsTopLeftPixel) { EXPECT_EQ(ui::FieldCursorImage().hotSpot(), QPoint(0, 0)); }

}  // namespace
}  // namespace dunivo::test
