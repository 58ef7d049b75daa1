// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app.h"
#include "child_process.h"
#include "ending_moments.h"

// The user's ways to end the program (the close button, the End command and Alt+F4) where an
// end must also stop what is under way: inside one of the game's waits, and during a flight.
// A wait is ended here on this process's event loop; a flight is played in a child process of
// its own, like the moments a signal ends, so that its exit and its settings file are seen as
// the desktop sees them. The ends by a signal are in termination_test.cpp, the ends with a
// menu open in menu_shortcuts_test.cpp.
namespace dunivo::test {
namespace {

using ui::App;

// A whole program run on the real event loop: `wait` is an entry that blocks in one of the
// game's waits, and `end` ends the program from inside that wait. Measures how long the
// run took and keeps what the game looked like at the moment of the end, and what the
// window showed of it.
class EndingInsideAWait : public ::testing::Test {
protected:
    void Run(const std::function<void(Game&)>& wait, const std::function<void(App&)>& end) {
        app.start();
        Game& g = app.game();
        QElapsedTimer clock;
        clock.start();
        bool waitReturned = false;
        QObject scope;  // no timer of this run outlives it
        QTimer::singleShot(0, &scope, [&] {
            // Queued before the wait starts, so it can only run inside the wait's loop.
            QTimer::singleShot(0, &scope, [&] {
                EXPECT_FALSE(waitReturned) << "the end came after the wait";
                status = g.lblStat.Caption;
                shownStatus = app.window().statusLabel()->text().toStdString();
                flying = g.Flying;
                field.assign(g.pctField.Bits(), g.pctField.Bits() + g.pctField.Width() * g.pctField.Height());
                end(app);
            });
            app.window().enter([&] { wait(g); });
            waitReturned = true;
        });
        // Only a program that never ends waits for this: it fails rather than hangs.
        QTimer::singleShot(5000, &scope, [] {
            ADD_FAILURE() << "the program did not end";
            QCoreApplication::exit(1);
        });
        exitCode = QApplication::exec();
        elapsedMs = clock.elapsed();
        // Closing the last window also posts a quit; here, with no exec() left to end, it
        // would leave every later event loop of this process returning at once.
        QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
        // Whatever else the event loop still holds must not reach the game either.
        QApplication::processEvents();
        EXPECT_TRUE(waitReturned);
    }

    void ExpectEndedCleanly() {
        Game& g = app.game();
        EXPECT_EQ(exitCode, 0);
        EXPECT_LT(elapsedMs, 500) << "the wait ran on after the end";
        EXPECT_TRUE(g.Ended());
        EXPECT_FALSE(app.window().isVisible());
        EXPECT_FALSE(app.window().wakeTimer().isActive());
        EXPECT_EQ(g.lblStat.Caption, status);
        EXPECT_EQ(shownStatus, status) << "the window did not show the game before the wait";
        EXPECT_EQ(g.Flying, flying);
        EXPECT_TRUE(std::equal(field.begin(), field.end(), g.pctField.Bits())) << "drawn after the end";
    }

    App app;
    int exitCode = -1;
    qint64 elapsedMs = 0;
    std::string status;
    std::string shownStatus;
    Flag flying = kFalse;
    std::vector<std::uint32_t> field;
};

TEST_F(EndingInsideAWait, CloseButtonDuringTheComputersPause) {
    Run(
        [](Game& g) {
            g.SetupTurn(kFalse);
            g.ComputerTurn();
        },
        [](App& s) { s.window().close(); });
    ExpectEndedCleanly();
    EXPECT_EQ(status, "Hraje modrý tank");
    EXPECT_EQ(app.game().Flying, kFalse) << "the computer fired after the end";
}

TEST_F(EndingInsideAWait, EndCommandDuringTheExplosion) {
    Run([](Game& g) { g.KillTank(kFalse); },
        [](App& s) {
            QAction* endItem = nullptr;
            for (QAction* action : s.window().findChildren<QAction*>())
                if (action->text() == "Konec\tAlt+F4") endItem = action;
            ASSERT_NE(endItem, nullptr);
            endItem->trigger();
        });
    ExpectEndedCleanly();
    EXPECT_EQ(app.game().lblRedScore.Caption, "1") << "scored before the explosion's wait";
}

TEST_F(EndingInsideAWait, AltF4DuringThePauseBeforeTheNextGame) {
    // The tail of a tick that destroyed a tank with the automatic restart on; the two
    // seconds of the explosion before it are left out.
    Run(
        [](Game& g) {
            g.AutoNext = 1;
            g.lblStat.Caption = "Strpení...";
            g.Wait(1);
            g.Fire();
        },
        [](App& s) { s.window().enter([&] { s.game().Form_KeyDown(115, 4); }); });
    ExpectEndedCleanly();
    EXPECT_EQ(status, "Strpení...");
}

// The flight's timer ticks on in the event loop while the user ends the program.
TEST(EndingDuringAFlight, EachWayEndsTheProgramWithZero) {
    if (!ChildRole().isEmpty()) return PlayMoment(Moments().front());
    for (const char* way : {"close button", "Alt+F4", "End"}) {
        SCOPED_TRACE(way);
        const OldSettings settings(HandWritten(Moments().front().speed));
        QProcessEnvironment env = ConfigHome(settings);
        env.insert("DUNIVO_END_BY", way);
        ChildProcess child(Moments().front().role, env);
        ASSERT_TRUE(child.start());
        ASSERT_TRUE(child.waitForLine("ready", 20000)) << child.transcript();
        QElapsedTimer sinceReady;
        sinceReady.start();
        EXPECT_TRUE(child.finish(10000) && child.exitedWithZero()) << child.transcript();
        EXPECT_LT(sinceReady.elapsed(), kPromptMs);
        EXPECT_EQ(settings.contents(), settings.original());
    }
}

}  // namespace
}  // namespace dunivo::test
