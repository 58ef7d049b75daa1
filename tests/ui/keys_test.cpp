// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <memory>
#include <string>

#include "app.h"
#include "harness.h"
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
    int angle;  // the bars after the press, from angle 30 and power 400
    int power;
    const char* status;
    bool ends = false;
};

class KeyCodes : public WindowKeys, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyCodes, EachKeyDoesItsOwnThing) {
    const KeyCase& c = GetParam();
    ASSERT_EQ(QApplication::focusWidget(), window.playfield());
    ASSERT_EQ(h.game.scrAngle.Value(), 30);
    ASSERT_EQ(h.game.scrPower.Value(), 400);
    press(window.playfield(), c.key, c.modifiers);
    EXPECT_EQ(h.game.Ended(), c.ends);
    if (c.ends) return;
    EXPECT_EQ(h.game.scrAngle.Value(), c.angle);
    EXPECT_EQ(h.game.scrPower.Value(), c.power);
    EXPECT_EQ(h.game.lblStat.Caption, c.status);
}

constexpr const char* kRedPlays = "Hraje červený tank";

INSTANTIATE_TEST_SUITE_P(
    , KeyCodes,
    ::testing::Values(KeyCase{"Left", Qt::Key_Left, Qt::NoModifier, 29, 400, kRedPlays},
                      KeyCase{"Right", Qt::Key_Right, Qt::NoModifier, 31, 400, kRedPlays},
                      KeyCase{"Up", Qt::Key_Up, Qt::NoModifier, 30, 401, kRedPlays},
                      KeyCase{"Down", Qt::Key_Down, Qt::NoModifier, 30, 399, kRedPlays},
                      KeyCase{"PageUp", Qt::Key_PageUp, Qt::NoModifier, 30, 410, kRedPlays},
                      KeyCase{"PageDown", Qt::Key_PageDown, Qt::NoModifier, 30, 390, kRedPlays},
                      KeyCase{"Home", Qt::Key_Home, Qt::NoModifier, 30, 1000, kRedPlays},
                      KeyCase{"End", Qt::Key_End, Qt::NoModifier, 30, 40, kRedPlays},
                      KeyCase{"Insert", Qt::Key_Insert, Qt::NoModifier, 90, 400, kRedPlays},
                      KeyCase{"Delete", Qt::Key_Delete, Qt::NoModifier, -90, 400, kRedPlays},
                      KeyCase{"Space", Qt::Key_Space, Qt::NoModifier, 30, 400, "Vystřeleno"},
                      KeyCase{"ShiftUpIsUp", Qt::Key_Up, Qt::ShiftModifier, 30, 401, kRedPlays},
                      // Next to Insert among the codes, and no key of the game.
                      KeyCase{"PrintScreen", Qt::Key_Print, Qt::NoModifier, 30, 400, kRedPlays},
                      // Letters, digits and keys with no code are held, and do nothing else.
                      KeyCase{"LetterA", Qt::Key_A, Qt::NoModifier, 30, 400, kRedPlays},
                      KeyCase{"Digit1", Qt::Key_1, Qt::NoModifier, 30, 400, kRedPlays},
                      KeyCase{"MenuKey", Qt::Key_Menu, Qt::NoModifier, 30, 400, kRedPlays},
                      KeyCase{"AltF4", Qt::Key_F4, Qt::AltModifier, 0, 0, "", true},
                      KeyCase{"ShiftAltF4", Qt::Key_F4, Qt::ShiftModifier | Qt::AltModifier, 30, 400, kRedPlays},
                      KeyCase{"CtrlAltF4", Qt::Key_F4, Qt::ControlModifier | Qt::AltModifier, 30, 400, kRedPlays}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

enum class Focus { Playfield, Nowhere, AnotherWindow };

struct RouteCase {
    const char* name;
    Focus focus;
    bool gameSeesIt;
};

class KeyRoutes : public WindowKeys, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(KeyRoutes, TheGameSeesEveryKeyOfItsWindowOnceAndNoneOfAnother) {
    const RouteCase& c = GetParam();
    QLineEdit other;  // a window of its own, as a dialog is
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
                                           RouteCase{"ToAnotherWindow", Focus::AnotherWindow, false}),
                         [](const ::testing::TestParamInfo<RouteCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dunivo::test
