// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAccessible>
#include <QCoreApplication>
#include <QImage>
#include <QSet>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>

#include "app.h"
#include "child_process.h"
#include "shown_field.h"
#include "window/playfield_widget.h"

namespace dunivo::test {
namespace {

// The scale factor is read when the QApplication starts, so each ratio runs in a child
// process: the same test, re-run with QT_SCALE_FACTOR set and the ratio as its child role.
// The layout is compared with a child's at ratio 1 rather than with this process's: the
// first window of a process is the one the game shows.
bool InChild() { return !ChildRole().isEmpty(); }

// Where each widget of the window sits, in the window's own (logical) pixels.
QStringList Layout(const ui::MainWindow& window) {
    QStringList lines{QString("window %1x%2").arg(window.width()).arg(window.height())};
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisible()) continue;
        const QRect r(w->mapTo(&window, QPoint(0, 0)), w->size());
        // What a notification says names the random landscape; where it sits is the layout.
        const QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(w));
        const bool notification = iface != nullptr && iface->role() == QAccessible::Notification;
        lines << QString("%1 %2 %3,%4 %5x%6")
                     .arg(w->metaObject()->className(), notification ? QString() : w->accessibleName())
                     .arg(r.x())
                     .arg(r.y())
                     .arg(r.width())
                     .arg(r.height());
    }
    return lines;
}

// Each device pixel must hold the colour of a core pixel it lies over: a blend of two
// neighbours, or a pixel shifted further than its neighbour, is a fault. At a whole ratio
// the match must be exact: every core pixel a solid ratio x ratio block.
int Mismatches(const QImage& shown, const QImage& core, qreal ratio) {
    const bool whole = ratio == std::floor(ratio);
    int bad = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb pixel = shown.pixel(x, y);
            bool found = false;
            if (whole) {
                found = pixel == core.pixel(static_cast<int>(x / ratio), static_cast<int>(y / ratio));
            } else {
                const int sx0 = static_cast<int>(std::floor(x / ratio)), sy0 = static_cast<int>(std::floor(y / ratio));
                const int sx1 = static_cast<int>(std::ceil((x + 1) / ratio)) - 1;
                const int sy1 = static_cast<int>(std::ceil((y + 1) / ratio)) - 1;
                for (int sy = sy0; sy <= std::min(sy1, core.height() - 1) && !found; ++sy)
                    for (int sx = sx0; sx <= std::min(sx1, core.width() - 1) && !found; ++sx)
                        found = pixel == core.pixel(sx, sy);
            }
            if (!found && ++bad <= 3)
                ADD_FAILURE() << "device pixel (" << x << "," << y << ") is " << std::hex << (pixel & 0xffffffu);
        }
    }
    return bad;
}

// A checkerboard whose edges fall on odd field pixels, so that at 1.5 they cut device
// pixels in half: the hardest case for a repaint of only the changed part.
void DrawCheckerboard(Surface& field, QRect area) {
    const ScaleMode mode = field.ScaleMode;
    field.ScaleMode = ScaleMode::Pixels;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            field.Box(x, y, x, y, (x + y) % 2 ? RGB(255, 0, 0) : RGB(0, 0, 255));
    field.ScaleMode = mode;
}

void CheckFieldAtRatio(qreal ratio) {
    QTemporaryDir config;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    ui::App app;
    app.start();
    ui::MainWindow& window = app.window();
    ui::PlayfieldWidget& widget = *window.playfield();
    Surface& field = app.game().pctField;
    QCoreApplication::processEvents();
    std::printf("LAYOUT %s\n", qPrintable(Layout(window).join(" | ")));
    std::fflush(stdout);
    ASSERT_DOUBLE_EQ(widget.devicePixelRatioF(), ratio) << "QT_SCALE_FACTOR did not take";

    widget.repaint();
    const QImage shown = ShownField(window);
    ASSERT_EQ(shown.size(), QSize(std::lround(field.Width() * ratio), std::lround(field.Height() * ratio)));
    EXPECT_EQ(Mismatches(shown, CoreField(field), ratio), 0) << "after a whole repaint";

    // Repainting only what changed gives what a whole repaint gives.
    const QRect area(101, 51, 13, 9);
    field.TakeDirty();
    DrawCheckerboard(field, area);
    const DirtyRegion dirty = field.TakeDirty();
    const PixelRect bounds = dirty.bounds();
    ASSERT_EQ(QRect(bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top), area);
    widget.showChanges(dirty);
    widget.repaint(area);
    const QImage partly = ShownField(window);
    EXPECT_EQ(Mismatches(partly, CoreField(field), ratio), 0) << "after repainting the change";
    widget.repaint();
    const QImage whole = ShownField(window);
    int differ = 0;
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x) differ += partly.pixel(x, y) == whole.pixel(x, y) ? 0 : 1;
    EXPECT_EQ(differ, 0) << "device pixels that a partial repaint left different";
}

// In the parent: runs this same test in a child process at the given ratio and returns the
// child's layout, or nothing when the child failed.
QString RunAtRatio(const char* ratio) {
    QTemporaryDir config;
    QProcessEnvironment env;
    env.insert("QT_SCALE_FACTOR", ratio);
    env.insert("XDG_CONFIG_HOME", config.path());
    ChildProcess child(ratio, env);
    if (!child.start() || !child.finish(60000)) {
        ADD_FAILURE() << "the child at ratio " << ratio << " did not finish";
        return {};
    }
    const QString output = QString::fromUtf8(child.out());
    if (!child.exitedWithZero() || !output.contains("[  PASSED  ] 1 test")) {
        ADD_FAILURE() << "at ratio " << ratio << ":\n" << child.transcript();
        return {};
    }
    for (const QString& line : output.split('\n'))
        if (line.startsWith("LAYOUT ")) return line.mid(7);
    ADD_FAILURE() << "the child at ratio " << ratio << " gave no layout";
    return {};
}

void CheckAgainstRatioOne(const char* ratio) {
    const QString plain = RunAtRatio("1");
    const QString scaled = RunAtRatio(ratio);
    ASSERT_FALSE(plain.isEmpty() || scaled.isEmpty());
    EXPECT_EQ(scaled.toStdString(), plain.toStdString()) << "the layout changed at ratio " << ratio;
}

TEST(HiDpiField, AtRatioTwoEveryFieldPixelIsATwoByTwoBlockAndTheLayoutHolds) {
    if (InChild())
        CheckFieldAtRatio(ChildRole().toDouble());
    else
        CheckAgainstRatioOne("2");
}

TEST(HiDpiField, AtRatioOneAndAHalfNoDevicePixelIsABlendAndTheLayoutHolds) {
    if (InChild())
        CheckFieldAtRatio(ChildRole().toDouble());
    else
        CheckAgainstRatioOne("1.5");
}

}  // namespace
}  // namespace dunivo::test
