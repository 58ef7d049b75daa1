// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QCursor>
#include <QImage>
#include <QPoint>
#include <QSize>

#include "platform/qt_images.h"
#include "surface/pixel_map.h"

namespace dunivo::test {
namespace {

// Pictures wider than high and higher than wide, with opaque, clear and half-clear
// pixels, so that a swapped axis or a lost alpha shows.
TEST(QtImages, APictureBecomesAnImagePixelForPixel) {
    const PixelMap map = DecodePixelMap({"abc", "cba"}, {{'a', 0xff102030u}, {'b', 0x00000000u}, {'c', 0x80405060u}});
    const QImage image = ui::ToImage(map);
    ASSERT_EQ(image.size(), QSize(3, 2));
    const QRgb rows[2][3] = {{0xff102030u, 0x00000000u, 0x80405060u}, {0x80405060u, 0x00000000u, 0xff102030u}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(image.pixel(x, y), rows[y][x]) << x << ", " << y;

    const QImage tall = ui::ToImage(DecodePixelMap({"a", "c"}, {{'a', 0xff102030u}, {'c', 0x80405060u}}));
    ASSERT_EQ(tall.size(), QSize(1, 2));
    EXPECT_EQ(tall.pixel(0, 0), 0xff102030u);
    EXPECT_EQ(tall.pixel(0, 1), 0x80405060u);
}

// The field's pointer points with its top-left pixel.
TEST(QtImages, TheFieldPointerPointsWithItsTopLeftPixel) { EXPECT_EQ(ui::FieldCursorImage().hotSpot(), QPoint(0, 0)); }

}  // namespace
}  // namespace dunivo::test
