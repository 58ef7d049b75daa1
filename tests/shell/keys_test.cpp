// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <memory>

#include "playfield_widget.h"
#include "private_config.h"
#include "shell.h"

namespace dunivo::test {
namespace {

// Counts the key events that get past the window's own filter to the widget.
class KeyCounter : public QObject {
public:
    int presses = 0;
    int releases = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) ++presses;
        if (event->type() == QEvent::KeyRelease) ++releases;
        return false;
    }
};

class ShellKeys : public ::testing::Test {
protected:
    ShellKeys() {
        shell = std::make_unique<ui::Shell>();
        shell->start();
        shell->window().activateWindow();
        shell->window().playfield()->setFocus();
        QApplication::processEvents();
    }

    // Key events go to the widget with the focus, as the platform sends them.
    void send(QEvent::Type type, int key, bool autoRepeat) {
        QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
        QApplication::sendEvent(QApplication::focusWidget(), &event);
    }

    PrivateConfig config;  // declared first: made before the shell loads, gone after it
    std::unique_ptr<ui::Shell> shell;
};

TEST_F(ShellKeys, AHeldKeyRepeatsAsX11SendsItAndTheKeysAreNotConsumed) {
    ASSERT_EQ(QApplication::focusWidget(), shell->window().playfield());
    Game& game = shell->game();
    ASSERT_EQ(game.lblStat.Caption, "Hraje červený tank");
    ASSERT_EQ(game.scrPower.Value(), 400);
    KeyCounter counter;
    shell->window().playfield()->installEventFilter(&counter);

    // X11 repeats a held key as pairs of an auto-repeated release and press.
    send(QEvent::KeyPress, Qt::Key_Up, false);
    for (int n = 0; n < 60; ++n) {
        send(QEvent::KeyRelease, Qt::Key_Up, true);
        send(QEvent::KeyPress, Qt::Key_Up, true);
    }
    EXPECT_EQ(game.KeyHeld, kTrue);
    send(QEvent::KeyRelease, Qt::Key_Up, false);
    EXPECT_EQ(game.KeyHeld, kFalse);

    // 61 key-downs of one hold: 50 steps of 1, then 11 of 5.
    EXPECT_EQ(game.scrPower.Value(), 505);
    EXPECT_EQ(game.RedAim.Power, 505);
    EXPECT_EQ(game.lblPow.Caption, "505");
    EXPECT_EQ(shell->window().powerBar()->value(), 505);
    QLabel* shown = shell->window().labelOf(game.lblPow);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text(), "505");

    EXPECT_EQ(counter.presses, 61);
    EXPECT_EQ(counter.releases, 61);
    shell->window().playfield()->removeEventFilter(&counter);
}

}  // namespace
}  // namespace dunivo::test
