// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <cstdlib>
#include <string>

#include "assets/images.h"

namespace {

// Runs the icon generator once for the whole suite and checks the PNG files it leaves in a shared
// temporary folder against the pixel map they are drawn from. The suite set-up must succeed before
// a test can load an icon, and the folder is deleted after the last test. One test compares the
// 32-pixel icon with the map directly; the other checks the remaining sizes for blended pixels and
// the 128 for exact blocks.
class Icons : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new QTemporaryDir;
        const std::string command = std::string(MAKE_ICONS_EXE) + " '" + folder_->path().toStdString() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    // A file that cannot be loaded gives a null image of size 0 x 0, which the callers' size
    // checks catch.
    static QImage Icon(int size) {
        return QImage(folder_->filePath(QString("hicolor/%1x%1/apps/dunivo.png").arg(size)))
            .convertToFormat(QImage::Format_ARGB32);
    }
    // Whether a target pixel's colour is that of a source pixel it covers: scaling by
    // nearest neighbour picks one, smoothing would blend them.
    static bool FromCoveredPixel(const QImage& icon, int x, int y) {
        const dunivo::PixelMap& map = dunivo::WindowIcon();
        // Source pixels per target pixel. With a 32-wide map, the 48 icon has a step of 0.667, so
        // target x = 1 spans 0.667 to 1.333 and source columns 0 and 1 both count.
        const double step = static_cast<double>(map.width) / icon.width();
        const QRgb colour = icon.pixel(x, y);
        for (int sy = static_cast<int>(y * step); sy < (y + 1) * step && sy < map.height; ++sy)
            for (int sx = static_cast<int>(x * step); sx < (x + 1) * step && sx < map.width; ++sx)
                if (map.at(sx, sy) == colour || (qAlpha(colour) == 0 && (map.at(sx, sy) >> 24) == 0)) return true;
        return false;
    }

    static QTemporaryDir* folder_;
};
QTemporaryDir* Icons::folder_ = nullptr;

TEST_F(Icons, TheThirtyTwoIsTheWindowIconItself) {
    const dunivo::PixelMap& map = dunivo::WindowIcon();
    const QImage icon = Icon(32);
    ASSERT_EQ(icon.size(), QSize(map.width, map.height));
    for (int y = 0; y < map.height; ++y)
        for (int x = 0; x < map.width; ++x) {
            const QRgb expected = map.at(x, y);
            // A fully transparent pixel shows no colour, so only its alpha has to match.
            if ((expected >> 24) == 0)
                EXPECT_EQ(qAlpha(icon.pixel(x, y)), 0) << x << "," << y;
            else
                EXPECT_EQ(icon.pixel(x, y), expected) << x << "," << y;
        }
}

TEST_F(Icons, EverySizeKeepsHardPixelsAndOnlyTheIconsColours) {
    for (const int size : {16, 48, 64, 128}) {
        SCOPED_TRACE(size);
        const QImage icon = Icon(size);
        ASSERT_EQ(icon.size(), QSize(size, size));
        // Counted first and checked once, so a bad icon gives one failure rather than one per
        // pixel.
        int blended = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) blended += FromCoveredPixel(icon, x, y) ? 0 : 1;
        EXPECT_EQ(blended, 0);
    }
    // Whole multiples are exact blocks: the 128 is the 32 with every pixel made 4 x 4.
    const QImage big = Icon(128);
    const QImage base = Icon(32);
    int differ = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) differ += big.pixel(x, y) == base.pixel(x / 4, y / 4) ? 0 : 1;
    EXPECT_EQ(differ, 0);
}

}  // namespace
