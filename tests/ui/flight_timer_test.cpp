// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "app.h"
#include "harness.h"
#include "private_config.h"
#include "window/main_window.h"
#include "window/setup_dialog_window.h"

namespace dunivo::test {
namespace {

// The real window on the game's fake services: a test fires the wake timer's timeouts by
// hand, at the moments on the fake clock it chooses.
class WindowFlight : public ::testing::Test {
protected:
    // Opens the window with the flight timer at `speed` ms and fires a shell straight up,
    // which flies some eighty ticks at Speed 10 before it falls back.
    void fireAtSpeed(const char* speed) {
        h.settings.values["Settings/Speed"] = speed;
        window.start();
        // Long after the start-up's frame, so that the barrel's turn shows at once and no
        // held-back frame wakes the window before the first tick.
        h.clock.now += 1;
        window.enter([this] {
            h.game.scrAngle.Set(0);
            h.game.Fire();
        });
        launched = h.clock.now;
    }

    // The wake-up the timer is set for, in ms after the launch, as the window set it.
    double wakeMs() { return (h.clock.now - launched) * 1000 + window.wakeTimer().interval(); }

    // The timer's timeout at the moment it was set for; returns the ticks that ran.
    int wakeUp() {
        EXPECT_TRUE(window.wakeTimer().isActive());
        h.clock.now = launched + wakeMs() / 1000;
        const int before = h.game.TickCount;
        QMetaObject::invokeMethod(&window.wakeTimer(), "timeout");
        return h.game.TickCount - before;
    }

    // A frame of the window's screen, in whole ms as the timer counts them.
    int frameMs() const {
        const qreal hz = window.screen()->refreshRate();
        return static_cast<int>(std::ceil(1000 / (hz >= 1 ? hz : 60)));
    }

    Harness h;
    ui::MainWindow window{h.game, h.clock};
    double launched = 0;
};

TEST_F(WindowFlight, AtOneMillisecondATickTheGameWakesOnceAFrame) {
    fireAtSpeed("1");
    // The first tick comes one interval after the shot.
    EXPECT_EQ(window.wakeTimer().interval(), 1);
    EXPECT_EQ(wakeUp(), 1);
    int ticks = 1;
    // Four frames: the shell lands after eighty ticks.
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(window.wakeTimer().interval(), frameMs());
        ticks += wakeUp();
        // Every tick due by the frame has run, and none later.
        EXPECT_EQ(ticks, static_cast<int>(std::floor(wakeMs() - window.wakeTimer().interval() + 1e-6)));
    }
}

TEST_F(WindowFlight, ASpeedSlowerThanAFrameWakesOncePerTick) {
    fireAtSpeed("40");
    for (int tick = 1; tick <= 10; ++tick) {
        SCOPED_TRACE(tick);
        EXPECT_EQ(window.wakeTimer().interval(), 40);
        EXPECT_EQ(wakeUp(), 1);
    }
}

// A timer set for a wait over 20 ms is kept to the millisecond only when it is precise.
TEST_F(WindowFlight, ATickDueNowIsWokenForAtOnceAndALaterOneOnTime) {
    fireAtSpeed("40");
    EXPECT_EQ(wakeUp(), 1);
    for (const auto& timer : QAbstractEventDispatcher::instance()->registeredTimers(&window.wakeTimer()))
        EXPECT_EQ(timer.timerType, Qt::PreciseTimer);
    // Something else wakes the window less than a microsecond before the second tick, which
    // the core's clock does not count as due yet: the window wakes again at once.
    h.clock.now = launched + 0.080 - 6e-7;
    window.advance();
    EXPECT_EQ(window.wakeTimer().interval(), 0);
}

TEST(FrameSeconds, AScreensRateOrSixtyHertzWhereItReportsNone) {
    const std::pair<qreal, double> rates[] = {{144, 1.0 / 144}, {60, 1.0 / 60},  {30, 1.0 / 30},
                                              {1, 1.0},         {0.5, 1.0 / 60}, {0, 1.0 / 60}};
    for (const auto& [hz, seconds] : rates) EXPECT_DOUBLE_EQ(ui::FrameSeconds(hz), seconds) << hz;
}

TEST_F(WindowFlight, TheTickThatEndsTheFlightStopsTheTimerAndShowsTheLanding) {
    fireAtSpeed("10");
    while (h.game.Flying == kTrue && h.game.TickCount < 1000) wakeUp();
    ASSERT_EQ(h.game.Flying, kFalse) << "the shell is still in the air";
    EXPECT_FALSE(window.wakeTimer().isActive());
    // The landing's wake showed it: the status is the explosion's end, the score has moved.
    EXPECT_EQ(window.statusLabel()->text().toStdString(), h.game.lblStat.Caption);
    EXPECT_EQ(h.sound.count("CrashR"), 1);
}

// The real program: its own clock, its own timer and the real settings dialog.
TEST(SettingsMidFlight, TheDialogOpenThroughTheRealEventLoopSeesNoTick) {
    PrivateConfig config;
    ui::App app;
    app.start();
    Game& game = app.game();
    app.window().enter([&game] {
        game.scrAngle.Set(0);
        game.Fire();
    });
    ASSERT_TRUE(QTest::qWaitFor([&game] { return game.TickCount >= 3; }, 5000));

    int wakesInside = -1;
    int ticksInside = -1;
    QObject scope;
    QTimer::singleShot(0, &scope, [&] {
        auto* dialog = dynamic_cast<ui::SetupDialogWindow*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        int wakes = 0;
        const QMetaObject::Connection counting =
            QObject::connect(&app.window().wakeTimer(), &QTimer::timeout, [&wakes] { ++wakes; });
        const int before = game.TickCount;
        // Long enough for the wake-up that was due when the dialog opened, and many ticks.
        QTest::qWait(200);
        QObject::disconnect(counting);
        wakesInside = wakes;
        ticksInside = game.TickCount - before;
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == "Storno") button->click();
    });
    app.window().enter([&game] { game.mnuSetup_Click(); });

    ASSERT_GE(wakesInside, 1) << "the dialog saw no wake-up, so this test saw nothing";
    EXPECT_EQ(ticksInside, 0);
    // Afterwards the flight goes on.
    const int after = game.TickCount;
    EXPECT_TRUE(QTest::qWaitFor([&] { return game.TickCount > after || game.Flying == kFalse; }, 5000));
}

}  // namespace
}  // namespace dunivo::test
