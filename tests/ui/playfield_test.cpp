// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QImage>
#include <QTimer>

#include "app.h"
#include "private_config.h"
#include "shown_field.h"

namespace dunivo::test {
namespace {

// Long enough for every frame the playfield holds back (16 ms) to be painted.
void LetFramesPaint() {
    QEventLoop loop;
    QTimer::singleShot(40, &loop, &QEventLoop::quit);
    loop.exec();
}

int DifferingPixels(const QImage& shown, const QImage& core) {
    if (shown.size() != core.size()) return core.width() * core.height();
    int differ = 0;
    for (int y = 0; y < core.height(); ++y)
        for (int x = 0; x < core.width(); ++x) differ += shown.pixel(x, y) == core.pixel(x, y) ? 0 : 1;
    return differ;
}

// The screen repaints only what changed since its last frame; whatever a flight draws and
// erases in between, after each frame it must show the field exactly.
TEST(Playfield, ThroughAFlightEachFrameShowsTheFieldExactly) {
    const PrivateConfig config;
    ui::App app;
    app.start();
    ui::MainWindow& window = app.window();
    Game& game = app.game();
    LetFramesPaint();
    ASSERT_EQ(DifferingPixels(ShownField(window), CoreField(game.pctField)), 0) << "at the start";

    window.enter([&game] {
        game.mnuMulti_Click();
        game.scrAngle.Set(20);
        game.scrPower.Set(600);
        game.Fire();
        // The test runs the ticks itself, with a frame between some of them.
        game.tmTimer.Interval = 60'000;
    });
    int ticks = 0;
    while (game.Flying != kFalse && ticks < 5000) {
        window.enter([&game] { game.tmTimer_Timer(); });
        if (++ticks % 40 == 0) {
            LetFramesPaint();
            ASSERT_EQ(DifferingPixels(ShownField(window), CoreField(game.pctField)), 0) << "after tick " << ticks;
        }
    }
    ASSERT_EQ(game.Flying, kFalse) << "the shell never landed";
    ASSERT_GT(ticks, 80) << "too short a flight to see frames in it";
    LetFramesPaint();
    EXPECT_EQ(DifferingPixels(ShownField(window), CoreField(game.pctField)), 0) << "after the landing";
}

}  // namespace
}  // namespace dunivo::test
