// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app.h"
#include "private_config.h"
#include "window/playfield_widget.h"

namespace dunivo::test {
namespace {

// A key as the player presses it: to the focused field, or to the menu that is open.
struct Press {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// Each menu command reached the way a player reaches it, through the window's own shortcut
// handling: F1 to F5 by their shortcuts, the items without one by the menus' access keys.
class MenuShortcuts : public ::testing::Test {
protected:
    MenuShortcuts() { startAgain(); }

    void startAgain() {
        app.reset();
        // Closing the last window posts a quit, which would end the next event loop at once.
        QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
        app = std::make_unique<ui::App>();
        app->start();
        activate();
    }

    // A shortcut reaches only the active window; with no window manager, nothing gives the
    // main window its activation back after a modal window.
    void activate() {
        app->window().activateWindow();
        app->window().playfield()->setFocus();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&app->window()));
    }

    void press(const std::vector<Press>& keys) {
        for (const Press& p : keys) {
            QWidget* target = QApplication::activePopupWidget();
            if (target == nullptr) target = QApplication::focusWidget();
            ASSERT_NE(target, nullptr);
            QTest::keyClick(target, p.key, p.modifiers);
        }
    }

    // Runs `end` inside the program's event loop, as the player's keys come, and gives the
    // code the loop ended with; a loop that the end does not end gives 1 after a while.
    int exitCodeOf(const std::function<void()>& end) {
        QObject scope;
        QTimer::singleShot(0, &scope, end);
        QTimer::singleShot(5000, &scope, [] { QCoreApplication::exit(1); });
        return QApplication::exec();
    }

    // Presses the keys, expecting them to open a modal window, which is closed again from
    // inside its loop; returns the title it had.
    std::string titleOfModalOpenedBy(const std::vector<Press>& keys) {
        std::string title;
        QObject scope;  // the closing must not outlive a press that opened nothing
        QTimer::singleShot(0, &scope, [&title] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr) return;
            title = modal->windowTitle().toStdString();
            modal->close();
        });
        press(keys);
        activate();
        return title;
    }

    PrivateConfig config;  // declared first: made before the app loads, gone after it
    std::unique_ptr<ui::App> app;
};

TEST_F(MenuShortcuts, OpenTheBoxesAndTheSettings) {
    struct Case {
        const char* command;
        std::vector<Press> keys;
        const char* title;
    };
    const std::vector<Case> cases{
        {"keys", {{Qt::Key_F1}}, "Ovládání hry"},
        {"settings", {{Qt::Key_F4}}, "Nastavení"},
        {"news", {{Qt::Key_N, Qt::AltModifier}, {Qt::Key_N}}, "Nejdůležitější novinky"},
        {"about", {{Qt::Key_N, Qt::AltModifier}, {Qt::Key_H}}, "Dunivo verze 1.1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(titleOfModalOpenedBy(c.keys), c.title) << c.command;
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << c.command << ": a menu stayed open";
        EXPECT_EQ(app->game().lblStat.Caption, "Hraje červený tank") << c.command;
    }
}

TEST_F(MenuShortcuts, F3AndF2SwitchTheMode) {
    Game& game = app->game();
    press({{Qt::Key_F3}});
    EXPECT_EQ(game.TwoPlayers, kTrue);
    EXPECT_EQ(app->window().windowTitle(), "Dunivo - Dva hráči");
    press({{Qt::Key_F2}});
    EXPECT_EQ(game.TwoPlayers, kFalse);
    EXPECT_EQ(app->window().windowTitle(), "Dunivo - Jeden hráč");
}

TEST_F(MenuShortcuts, F5PausesAndResumesAShell) {
    Game& game = app->game();
    press({{Qt::Key_Space}});
    ASSERT_EQ(game.Flying, kTrue);
    ASSERT_TRUE(app->window().wakeTimer().isActive());
    press({{Qt::Key_F5}});
    EXPECT_FALSE(app->window().wakeTimer().isActive());
    press({{Qt::Key_F5}});
    EXPECT_TRUE(app->window().wakeTimer().isActive());
    // F5 held down: the keyboard's repeats of it do not toggle the pause again.
    for (int repeat = 0; repeat < 3; ++repeat)
        QTest::simulateEvent(QApplication::focusWidget(), true, Qt::Key_F5, Qt::NoModifier, QString(), true);
    EXPECT_TRUE(app->window().wakeTimer().isActive());
}

TEST_F(MenuShortcuts, WhileTheMenuBarIsOpenItHasTheKeysAndF10OpensIt) {
    Game& game = app->game();
    const int angle = game.scrAngle.Value();
    const int power = game.scrPower.Value();
    auto expectAimUntouched = [&](const char* how) {
        EXPECT_EQ(game.scrAngle.Value(), angle) << how;
        EXPECT_EQ(game.scrPower.Value(), power) << how;
        EXPECT_EQ(game.Flying, kFalse) << how;
    };
    const std::vector<Press> walk{{Qt::Key_Left}, {Qt::Key_Right},  {Qt::Key_Up},
                                  {Qt::Key_Down}, {Qt::Key_PageUp}, {Qt::Key_Insert}};

    press({{Qt::Key_F10}});
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "F10 opened no menu";
    EXPECT_EQ(menu->title(), "&Hra");
    press({{Qt::Key_Right}, {Qt::Key_Left}});
    expectAimUntouched("in a menu");
    press({{Qt::Key_Escape}, {Qt::Key_Escape}});

    // Alt alone gives the menu bar the keys; the arrows walk it without opening a menu.
    activate();
    press({{Qt::Key_Alt}});
    ASSERT_EQ(QApplication::focusWidget(), app->window().menuBar()) << "Alt did not open the menu bar";
    press(walk);
    expectAimUntouched("in the menu bar");
    press({{Qt::Key_Escape}, {Qt::Key_Escape}});
    activate();
    press({{Qt::Key_Left}});
    EXPECT_EQ(game.scrAngle.Value(), angle - 1) << "the closed menu bar kept the keys";
}

// The menus have the keys while they are open, but for two: Alt+F4 ends the program as it
// does anywhere, and F10 closes what it opened, giving the keys back to the game. With a
// window manager that handles Alt+F4 itself, the window's close does the same.
TEST_F(MenuShortcuts, AltF4EndsAndF10ClosesWhateverOfTheMenusIsOpen) {
    struct State {
        const char* name;
        std::function<void()> open;
        bool listOpen;
    };
    const std::vector<State> states{
        {.name = "the menu bar after Alt", .open = [this] { press({{Qt::Key_Alt}}); }, .listOpen = false},
        {.name = "Hra by F10", .open = [this] { press({{Qt::Key_F10}}); }, .listOpen = true},
        {.name = "Hra by Alt+H",
         .open =
             [this] {
                 press({{Qt::Key_H, Qt::AltModifier}});
             },
         .listOpen = true},
        {.name = "Nápověda by the mouse",
         .open =
             [this] {
                 QMenuBar* bar = app->window().menuBar();
                 QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(bar->actions().at(2)).center());
             },
         .listOpen = true},
    };
    for (const State& state : states) {
        SCOPED_TRACE(state.name);
        auto open = [&] {
            state.open();
            EXPECT_EQ(QApplication::activePopupWidget() != nullptr, state.listOpen);
            if (!state.listOpen) {
                EXPECT_EQ(QApplication::focusWidget(), app->window().menuBar());
            }
        };
        Game& game = app->game();
        const int angle = game.scrAngle.Value();

        open();
        press({{Qt::Key_Left}});
        EXPECT_EQ(game.scrAngle.Value(), angle) << "an arrow reached the game";
        EXPECT_TRUE(QApplication::activePopupWidget() != nullptr ||
                    QApplication::focusWidget() == app->window().menuBar())
            << "an arrow closed the menus";
        press({{Qt::Key_F10}});
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "F10 left a menu open";
        // The release of the F10 that opens Hra comes to the open menu, and leaves it open.
        QTest::keyPress(QApplication::focusWidget(), Qt::Key_F10);
        ASSERT_NE(QApplication::activePopupWidget(), nullptr);
        QTest::keyRelease(QApplication::activePopupWidget(), Qt::Key_F10);
        EXPECT_NE(QApplication::activePopupWidget(), nullptr) << "the release of F10 closed the menu it opened";
        press({{Qt::Key_F10}});
        EXPECT_EQ(app->window().menuBar()->activeAction(), nullptr) << "F10 left the menu bar active";
        press({{Qt::Key_Left}});
        EXPECT_EQ(game.scrAngle.Value(), angle - 1) << "F10 kept the keys from the game";
        // Alt again opens the menu bar at once: F10 left it wholly closed, not half active.
        press({{Qt::Key_Alt}});
        EXPECT_EQ(QApplication::focusWidget(), app->window().menuBar());
        press({{Qt::Key_Escape}, {Qt::Key_Escape}});
        activate();

        // Shift+Alt+F4 is no end key anywhere, so it walks the menu like any other key.
        open();
        press({{Qt::Key_F4, Qt::AltModifier | Qt::ShiftModifier}});
        EXPECT_FALSE(game.Ended());
        EXPECT_EQ(exitCodeOf([this] { press({{Qt::Key_F4, Qt::AltModifier}}); }), 0);
        EXPECT_TRUE(game.Ended()) << "Alt+F4 did not end the program";
        EXPECT_FALSE(app->window().isVisible());
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        startAgain();

        open();
        EXPECT_EQ(exitCodeOf([this] { app->window().close(); }), 0);
        EXPECT_TRUE(app->game().Ended()) << "the window's close did not end the program";
        startAgain();
    }
}

}  // namespace
}  // namespace dunivo::test
