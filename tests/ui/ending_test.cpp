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

}  // namespace
}  // namespace dunivo::test
