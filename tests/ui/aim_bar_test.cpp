// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app.h"
#include "private_config.h"

namespace dunivo::test {
namespace {

// Clicks the bar's right arrow with synthetic mouse events. The arrow's place belongs to the
// style, so the option is filled from the bar's live range, position and steps, and the style is
// asked for the rectangle.
void ClickRightArrow(QScrollBar* bar) {
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    const QPointF arrow =
        bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, bar).center();
    QMouseEvent press(QEvent::MouseButtonPress, arrow, bar->mapToGlobal(arrow), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, arrow, bar->mapToGlobal(arrow), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(bar, &press);
    // The release follows at once: a held arrow repeats its step, and the move must be exactly
    // one.
    QApplication::sendEvent(bar, &release);
}

// One notch of the wheel over the bar, upward (away from the player) or downward.
void Wheel(QScrollBar* bar, int notches) {
    const QPointF middle = bar->rect().center();
    // Qt counts 120 to a notch, and a positive delta is upward. Two notches down go as a single
    // event of -240, not as two events.
    QWheelEvent wheel(middle, bar->mapToGlobal(middle), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(bar, &wheel);
}

TEST(AimBars, TheWheelMovesABarThroughTheSameChangeAsAClick) {
    // Declared before the app, so it is in place when the app is built and outlives it.
    PrivateConfig config;
    ui::App app;
    app.start();
    Game& game = app.game();
    QScrollBar* power = app.window().powerBar();
    QScrollBar* angle = app.window().angleBar();
    ASSERT_EQ(power->value(), 400);

    struct Move {
        const char* what;
        QScrollBar* bar;
        std::function<void()> act;
        int barValue;
        std::string angleShown, powerShown;
    };
    // The moves run in order on the same bars, each starting where the last ended. A notch is
    // three single steps: power goes 400, 401, 404, then 398 after two notches down. The angle
    // label shows 90 less the bar's value here, so 33 reads as 57.
    const std::vector<Move> moves{
        {"a click on the right arrow", power, [&] { ClickRightArrow(power); }, 401, "60", "401"},
        {"the wheel upward", power, [&] { Wheel(power, 1); }, 404, "60", "404"},
        {"the wheel downward, twice", power, [&] { Wheel(power, -2); }, 398, "60", "398"},
        {"the wheel upward over the angle", angle, [&] { Wheel(angle, 1); }, 33, "57", "398"},
        {"a click on the angle's right arrow", angle, [&] { ClickRightArrow(angle); }, 34, "56", "398"},
    };
    for (const Move& move : moves) {
        move.act();
        EXPECT_EQ(move.bar->value(), move.barValue) << move.what;
        EXPECT_EQ(game.lblAng.Caption, move.angleShown) << move.what;
        EXPECT_EQ(game.lblPow.Caption, move.powerShown) << move.what;
    }
    // The game's own scroll values must have followed the widgets, not just the captions.
    EXPECT_EQ(game.scrPower.Value(), 398);
    EXPECT_EQ(game.scrAngle.Value(), 34);
}

}  // namespace
}  // namespace dunivo::test
