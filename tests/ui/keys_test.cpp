// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <memory>

#include "app.h"
#include "case_name.h"
#include "harness.h"
#include "key_codes.h"
#include "main_window.h"
#include "playfield_widget.h"
#include "private_config.h"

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

class UiKeys : public ::testing::Test {
protected:
    UiKeys() {
        app = std::make_unique<ui::App>();
        app->start();
        app->window().activateWindow();
        app->window().playfield()->setFocus();
        QApplication::processEvents();
    }

    // Key events go to the widget with the focus, as the platform sends them.
    void send(QEvent::Type type, int key, bool autoRepeat) {
        QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
        QApplication::sendEvent(QApplication::focusWidget(), &event);
    }

    PrivateConfig config;  // declared first: made before the app loads, gone after it
    std::unique_ptr<ui::App> app;
};

TEST_F(UiKeys, AHeldKeyRepeatsAsX11SendsItAndTheKeysAreNotConsumed) {
    ASSERT_EQ(QApplication::focusWidget(), app->window().playfield());
    Game& game = app->game();
    ASSERT_EQ(game.lblStat.Caption, "Hraje červený tank");
    ASSERT_EQ(game.scrPower.Value(), 400);
    KeyCounter counter;
    app->window().playfield()->installEventFilter(&counter);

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
    EXPECT_EQ(app->window().powerBar()->value(), 505);
    QLabel* shown = app->window().labelOf(game.lblPow);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text(), "505");

    EXPECT_EQ(counter.presses, 61);
    EXPECT_EQ(counter.releases, 61);
    app->window().playfield()->removeEventFilter(&counter);
}

// The real window on the game's fake services, so that the End command ends only the game.
class WindowKeys : public ::testing::Test {
protected:
    WindowKeys() {
        window.start();
        focusOn(window.playfield());
    }

    static void focusOn(QWidget* widget) {
        widget->window()->activateWindow();
        widget->setFocus();
        QApplication::processEvents();
    }

    static void press(QObject* receiver, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(receiver, &event);
    }

    Harness h;
    ui::MainWindow window{h.game, h.clock};
};

struct KeyCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    std::int16_t code;
    std::int16_t mask;
};

// The codes and masks are the Windows virtual-key codes and modifier mask (1 Shift, 2 Ctrl,
// 4 Alt) that the game's key rules are written in, spelt out as numbers.
class KeyCodes : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyCodes, AQtKeyComesAsTheGamesCodeAndMask) {
    const KeyCase& c = GetParam();
    const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
    EXPECT_EQ(ui::VirtualKeyCode(&event), c.code);
    EXPECT_EQ(ui::ModifierMask(event.modifiers()), c.mask);
}

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kKeypad = Qt::KeypadModifier;

INSTANTIATE_TEST_SUITE_P(
    , KeyCodes,
    ::testing::Values(
        KeyCase{"Space", Qt::Key_Space, kNone, 32, 0}, KeyCase{"PageUp", Qt::Key_PageUp, kNone, 33, 0},
        KeyCase{"PageDown", Qt::Key_PageDown, kNone, 34, 0}, KeyCase{"End", Qt::Key_End, kNone, 35, 0},
        KeyCase{"Home", Qt::Key_Home, kNone, 36, 0}, KeyCase{"Left", Qt::Key_Left, kNone, 37, 0},
        KeyCase{"Up", Qt::Key_Up, kNone, 38, 0}, KeyCase{"Right", Qt::Key_Right, kNone, 39, 0},
        KeyCase{"Down", Qt::Key_Down, kNone, 40, 0}, KeyCase{"Insert", Qt::Key_Insert, kNone, 45, 0},
        KeyCase{"Delete", Qt::Key_Delete, kNone, 46, 0}, KeyCase{"F4", Qt::Key_F4, kNone, 115, 0},
        // With Num Lock off the keypad sends the same keys, and its modifier is no mask.
        KeyCase{"KeypadLeft", Qt::Key_Left, kKeypad, 37, 0}, KeyCase{"KeypadUp", Qt::Key_Up, kKeypad, 38, 0},
        KeyCase{"KeypadRight", Qt::Key_Right, kKeypad, 39, 0}, KeyCase{"KeypadDown", Qt::Key_Down, kKeypad, 40, 0},
        KeyCase{"KeypadPageUp", Qt::Key_PageUp, kKeypad, 33, 0},
        KeyCase{"KeypadPageDown", Qt::Key_PageDown, kKeypad, 34, 0},
        KeyCase{"KeypadDigitWithNumLock", Qt::Key_8, kKeypad, vk::None, 0},
        KeyCase{"ShiftUp", Qt::Key_Up, Qt::ShiftModifier, 38, 1},
        KeyCase{"CtrlUp", Qt::Key_Up, Qt::ControlModifier, 38, 2},
        KeyCase{"AltF4", Qt::Key_F4, Qt::AltModifier, 115, 4},
        KeyCase{"ShiftCtrlAltF4", Qt::Key_F4, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier, 115, 7},
        KeyCase{"MetaIsNoModifier", Qt::Key_F4, Qt::MetaModifier, 115, 0},
        // Keys the game ignores, the neighbours of its own among them.
        KeyCase{"F3", Qt::Key_F3, kNone, vk::None, 0}, KeyCase{"F5", Qt::Key_F5, kNone, vk::None, 0},
        KeyCase{"PrintScreen", Qt::Key_Print, kNone, vk::None, 0},
        KeyCase{"LetterA", Qt::Key_A, Qt::AltModifier, vk::None, 4},
        KeyCase{"Escape", Qt::Key_Escape, kNone, vk::None, 0}),
    CaseName());

// The window hands each key on with its modifiers: Alt+F4 ends the game.
TEST_F(WindowKeys, AltF4EndsTheGame) {
    ASSERT_EQ(QApplication::focusWidget(), window.playfield());
    press(window.playfield(), Qt::Key_F4, Qt::AltModifier);
    EXPECT_TRUE(h.game.Ended());
}

// The field is the window's tab stop: with the focus lost, Tab brings it back there.
TEST_F(WindowKeys, TabGivesTheFocusBackToTheField) {
    window.playfield()->clearFocus();
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    press(&window, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), window.playfield());
}

enum class Focus { Playfield, Nowhere, AnotherWindow, AWindowOfTheGamesWindow };

struct RouteCase {
    const char* name;
    Focus focus;
    bool gameSeesIt;
};

class KeyRoutes : public WindowKeys, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(KeyRoutes, TheGameSeesEveryKeyOfItsWindowOnceAndNoneOfAnother) {
    const RouteCase& c = GetParam();
    QLineEdit other;         // a window of its own, as a dialog is
    QDialog owned(&window);  // one that the game's window owns, as its dialog and boxes are
    auto* ownedField = new QLineEdit(&owned);
    QObject* receiver = window.playfield();
    if (c.focus == Focus::Nowhere) {
        window.playfield()->clearFocus();
        receiver = &window;
        ASSERT_EQ(QApplication::focusWidget(), nullptr);
    } else if (c.focus == Focus::AnotherWindow) {
        other.show();
        focusOn(&other);
        receiver = &other;
        ASSERT_EQ(QApplication::focusWidget(), &other);
    } else if (c.focus == Focus::AWindowOfTheGamesWindow) {
        owned.show();
        focusOn(ownedField);
        receiver = ownedField;
        ASSERT_EQ(QApplication::focusWidget(), ownedField);
    }
    KeyCounter counter;
    receiver->installEventFilter(&counter);

    press(receiver, Qt::Key_Up);
    EXPECT_EQ(h.game.KeyHeld, c.gameSeesIt ? kTrue : kFalse);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(receiver, &release);

    EXPECT_EQ(h.game.scrPower.Value(), c.gameSeesIt ? 401 : 400);
    EXPECT_EQ(h.game.KeyHeld, kFalse);
    // Never consumed: the widget the key was meant for gets it too.
    EXPECT_EQ(counter.presses, 1);
    EXPECT_EQ(counter.releases, 1);
    receiver->removeEventFilter(&counter);
}

INSTANTIATE_TEST_SUITE_P(, KeyRoutes,
                         ::testing::Values(RouteCase{"ToThePlayfield", Focus::Playfield, true},
                                           RouteCase{"ToTheWindowWithNoFocus", Focus::Nowhere, true},
                                           RouteCase{"ToAnotherWindow", Focus::AnotherWindow, false},
                                           RouteCase{"ToAWindowOfTheGamesWindow", Focus::AWindowOfTheGamesWindow,
                                                     false}),
                         CaseName());

}  // namespace
}  // namespace dunivo::test
