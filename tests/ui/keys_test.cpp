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
#include "private_config.h"
#include "window/key_codes.h"
#include "window/main_window.h"
#include "window/playfield_widget.h"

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

// clang-format off
INSTANTIATE_TEST_SUITE_P(, KeyCodes, ::testing::Values(
    KeyCase{.name = "Space", .key = Qt::Key_Space, .modifiers = kNone, .code = 32, .mask = 0},
    KeyCase{.name = "PageUp", .key = Qt::Key_PageUp, .modifiers = kNone, .code = 33, .mask = 0},
    KeyCase{.name = "PageDown", .key = Qt::Key_PageDown, .modifiers = kNone, .code = 34, .mask = 0},
    KeyCase{.name = "End", .key = Qt::Key_End, .modifiers = kNone, .code = 35, .mask = 0},
    KeyCase{.name = "Home", .key = Qt::Key_Home, .modifiers = kNone, .code = 36, .mask = 0},
    KeyCase{.name = "Left", .key = Qt::Key_Left, .modifiers = kNone, .code = 37, .mask = 0},
    KeyCase{.name = "Up", .key = Qt::Key_Up, .modifiers = kNone, .code = 38, .mask = 0},
    KeyCase{.name = "Right", .key = Qt::Key_Right, .modifiers = kNone, .code = 39, .mask = 0},
    KeyCase{.name = "Down", .key = Qt::Key_Down, .modifiers = kNone, .code = 40, .mask = 0},
    KeyCase{.name = "Insert", .key = Qt::Key_Insert, .modifiers = kNone, .code = 45, .mask = 0},
    KeyCase{.name = "Delete", .key = Qt::Key_Delete, .modifiers = kNone, .code = 46, .mask = 0},
    KeyCase{.name = "F4", .key = Qt::Key_F4, .modifiers = kNone, .code = 115, .mask = 0},
    // With Num Lock off the keypad sends the same keys, and its modifier is no mask.
    KeyCase{.name = "KeypadLeft", .key = Qt::Key_Left, .modifiers = kKeypad, .code = 37, .mask = 0},
    KeyCase{.name = "KeypadUp", .key = Qt::Key_Up, .modifiers = kKeypad, .code = 38, .mask = 0},
    KeyCase{.name = "KeypadRight", .key = Qt::Key_Right, .modifiers = kKeypad, .code = 39, .mask = 0},
    KeyCase{.name = "KeypadDown", .key = Qt::Key_Down, .modifiers = kKeypad, .code = 40, .mask = 0},
    KeyCase{.name = "KeypadPageUp", .key = Qt::Key_PageUp, .modifiers = kKeypad, .code = 33, .mask = 0},
    KeyCase{.name = "KeypadPageDown", .key = Qt::Key_PageDown, .modifiers = kKeypad, .code = 34, .mask = 0},
    KeyCase{.name = "KeypadDigitWithNumLock", .key = Qt::Key_8, .modifiers = kKeypad, .code = vk::None, .mask = 0},
    KeyCase{.name = "ShiftUp", .key = Qt::Key_Up, .modifiers = Qt::ShiftModifier, .code = 38, .mask = 1},
    KeyCase{.name = "CtrlUp", .key = Qt::Key_Up, .modifiers = Qt::ControlModifier, .code = 38, .mask = 2},
    KeyCase{.name = "AltF4", .key = Qt::Key_F4, .modifiers = Qt::AltModifier, .code = 115, .mask = 4},
    KeyCase{.name = "ShiftCtrlAltF4", .key = Qt::Key_F4, .modifiers = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier, .code = 115, .mask = 7},
    KeyCase{.name = "MetaIsNoModifier", .key = Qt::Key_F4, .modifiers = Qt::MetaModifier, .code = 115, .mask = 0},
    // Keys the game ignores, the neighbours of its own among them.
    KeyCase{.name = "F3", .key = Qt::Key_F3, .modifiers = kNone, .code = vk::None, .mask = 0},
    KeyCase{.name = "F5", .key = Qt::Key_F5, .modifiers = kNone, .code = vk::None, .mask = 0},
    KeyCase{.name = "PrintScreen", .key = Qt::Key_Print, .modifiers = kNone, .code = vk::None, .mask = 0},
    KeyCase{.name = "LetterA", .key = Qt::Key_A, .modifiers = Qt::AltModifier, .code = vk::None, .mask = 4},
    KeyCase{.name = "Escape", .key = Qt::Key_Escape, .modifiers = kNone, .code = vk::None, .mask = 0}),
    CaseName());
// clang-format on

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

// clang-format off
INSTANTIATE_TEST_SUITE_P(, KeyRoutes, ::testing::Values(
    RouteCase{.name = "ToThePlayfield",            .focus = Focus::Playfield,               .gameSeesIt = true},
    RouteCase{.name = "ToTheWindowWithNoFocus",    .focus = Focus::Nowhere,                 .gameSeesIt = true},
    RouteCase{.name = "ToAnotherWindow",           .focus = Focus::AnotherWindow,           .gameSeesIt = false},
    RouteCase{.name = "ToAWindowOfTheGamesWindow", .focus = Focus::AWindowOfTheGamesWindow, .gameSeesIt = false}),
    CaseName());
// clang-format on

}  // namespace
}  // namespace dunivo::test
