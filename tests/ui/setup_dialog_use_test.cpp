// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include "open_dialog.h"

namespace dunivo::test {
namespace {

using DialogWindow = OpenDialog;

TEST_F(DialogWindow, ShowsTheLoadedSettings) {
    Open(5, 1, 1);
    EXPECT_EQ(bar()->value(), 5);
    EXPECT_NE(find<QLabel>("5"), nullptr) << "not the label's initial 0";
    ASSERT_NE(pongBox(), nullptr);
    EXPECT_TRUE(pongBox()->isChecked());
    EXPECT_TRUE(find<QCheckBox>("Automaticky odstartovat další hru")->isChecked());
}

TEST_F(DialogWindow, ClickOnTheLongCaptionWorksItsBox) {
    Open();
    QLabel* caption = find<QLabel>(kPongCaption);
    ASSERT_NE(caption, nullptr);
    window->show();
    window->activateWindow();
    QApplication::processEvents();
    const QImage plain = caption->grab().toImage();
    const QPointF inside(caption->width() / 2.0, caption->height() / 2.0);
    struct Click {
        const char* name;
        QPointF release;  // where the button comes up, pressed inside
        std::uint8_t value;
        bool focused;  // the box has the focus after it
    };
    // Released off the caption, as off a box itself, the click is called off.
    const Click clicks[] = {
        {.name = "released outside", .release = {caption->width() + 5.0, inside.y()}, .value = 0, .focused = false},
        {.name = "released inside", .release = inside, .value = 1, .focused = true},
        {.name = "released inside again", .release = inside, .value = 0, .focused = true},
    };
    for (const Click& click : clicks) {
        SCOPED_TRACE(click.name);
        QMouseEvent press(QEvent::MouseButtonPress, inside, caption->mapToGlobal(inside), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, click.release, caption->mapToGlobal(click.release),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(caption, &press);
        QApplication::sendEvent(caption, &release);
        EXPECT_EQ(pongBox()->isChecked(), click.value == 1);
        EXPECT_EQ(dialog->chkFire.Value, click.value);
        EXPECT_EQ(window->focusWidget() == pongBox(), click.focused)
            << "a click on a box's caption gives the box the focus";
    }
    EXPECT_EQ(caption->grab().toImage(), plain) << "a focus frame after a click, before any key";

    // A press is taken, or passed on to what lies behind, as on a box's own caption.
    QCheckBox* next = find<QCheckBox>("Automaticky odstartovat další hru");
    ASSERT_NE(next, nullptr);
    const QPointF onOwnCaption(next->width() / 2.0, next->height() / 2.0);
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        QMouseEvent onLong(QEvent::MouseButtonPress, inside, caption->mapToGlobal(inside), button, button,
                           Qt::NoModifier);
        QMouseEvent onOwn(QEvent::MouseButtonPress, onOwnCaption, next->mapToGlobal(onOwnCaption), button, button,
                          Qt::NoModifier);
        QApplication::sendEvent(caption, &onLong);
        QApplication::sendEvent(next, &onOwn);
        next->setDown(false);
        EXPECT_EQ(onLong.isAccepted(), onOwn.isAccepted()) << "button " << button;
    }
    // Nor does a box's own caption show a focus that came by the mouse.
    const QImage own = next->grab().toImage();
    next->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(next->grab().toImage(), own);
    window->hide();
}

TEST_F(DialogWindow, StartsWithTheFocusOnTheBarAndTabsInOrder) {
    Open();
    window->show();
    QApplication::processEvents();
    QScrollBar* speed = bar();
    EXPECT_EQ(window->focusWidget(), speed);

    const std::vector<QWidget*> order{pongBox(), find<QCheckBox>("Automaticky odstartovat další hru"),
                                      find<QPushButton>("OK"), find<QPushButton>("Storno"), speed};
    for (QWidget* expected : order) {
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(window->focusWidget(), &tab);
        EXPECT_EQ(window->focusWidget(), expected) << "after Tab: " << window->focusWidget()->metaObject()->className();
    }
    window->hide();
}

TEST_F(DialogWindow, DraggingTheThumbShowsTheSpeedAndReleaseSetsIt) {
    Open();
    QScrollBar* speed = bar();
    QLabel* value = find<QLabel>("10");
    ASSERT_TRUE(speed && value);
    const int centre = value->geometry().center().x();

    speed->setSliderDown(true);
    speed->setSliderPosition(120);
    EXPECT_EQ(value->text(), "120");
    EXPECT_EQ(dialog->Timer.Interval, 120);
    EXPECT_EQ(preview()->interval(), 120);
    EXPECT_EQ(speed->value(), 10);
    EXPECT_EQ(dialog->scrSpeed.Value(), 10);
    speed->setSliderPosition(7);
    EXPECT_EQ(value->text(), "7");
    // Centred: it keeps its middle as it narrows and widens.
    EXPECT_LE(std::abs(value->geometry().center().x() - centre), 1);

    speed->setSliderDown(false);
    EXPECT_EQ(dialog->scrSpeed.Value(), 7);
    EXPECT_EQ(value->text(), "7");
}

TEST_F(DialogWindow, BallStartsAtTheLeftOfTheTrackAndMovesWithThePreviewTimer) {
    Open(5);
    ASSERT_NE(preview(), nullptr);
    EXPECT_TRUE(preview()->isActive());
    EXPECT_EQ(preview()->interval(), 5);
    QLabel* ball = this->ball();
    ASSERT_NE(ball, nullptr);
    auto* track = qobject_cast<QFrame*>(ball->parentWidget());
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->geometry(), QRect(8, 16, 241, 33));
    EXPECT_EQ(track->contentsRect().width(), 237);
    // The track's back colour, as it is painted, away from the ball.
    EXPECT_EQ(track->grab().toImage().pixelColor(200, 16), QColor(128, 255, 255));
    const QPoint origin = track->contentsRect().topLeft();
    EXPECT_EQ(ball->pos() - origin, QPoint(-8, 8));
    EXPECT_EQ(ball->size(), QSize(16, 16));

    // Ticks delivered by hand: no real time passes.
    for (int tick = 0; tick < 246; ++tick) ASSERT_TRUE(QMetaObject::invokeMethod(preview(), "timeout"));
    EXPECT_EQ(ball->pos() - origin, QPoint(-9, 8)) << "past 237, back in at the left";
    ASSERT_TRUE(QMetaObject::invokeMethod(preview(), "timeout"));
    EXPECT_EQ(ball->pos() - origin, QPoint(-8, 8));
}

TEST_F(DialogWindow, EnterIsOkAndStoresTheControls) {
    Open();
    bar()->setValue(33);
    pongBox()->click();
    window->show();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(window->focusWidget(), &enter);
    EXPECT_TRUE(dialog->Closed());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(settings.Speed, 33);
    EXPECT_EQ(settings.Pong, 1);
    EXPECT_EQ(settings.AutoNext, 0);
}

TEST_F(DialogWindow, EscapeAndTheCloseButtonAreStorno) {
    for (bool closeButton : {false, true}) {
        Open(10, 0, 1);
        bar()->setValue(90);
        pongBox()->click();
        window->show();
        if (closeButton) {
            window->close();
        } else {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(window->focusWidget(), &escape);
        }
        EXPECT_TRUE(dialog->Closed());
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(settings.Speed, 10);
        EXPECT_EQ(settings.Pong, 0);
        EXPECT_EQ(settings.AutoNext, 1);
    }
}

TEST_F(DialogLayout, ArrowKeysMoveTheSpeedTowardsTheEndTheyPointTo) {
    Open();
    ASSERT_EQ(window->focusWidget(), bar());
    // "rychle" (small values) is at the left, "pomalu" at the right.
    press(Qt::Key_Right);
    EXPECT_EQ(dialog->scrSpeed.Value(), 11);
    EXPECT_NE(find<QLabel>("11"), nullptr);
    press(Qt::Key_Left);
    press(Qt::Key_Left);
    EXPECT_EQ(dialog->scrSpeed.Value(), 9);
}

TEST_F(DialogLayout, OkStoresEachBoxWhicheverWayItWasTurned) {
    struct Case {
        std::uint8_t pong, autoNext;
    };
    for (Case start : {Case{0, 0}, Case{1, 1}, Case{0, 1}, Case{1, 0}}) {
        Open(10, start.pong, start.autoNext);
        pongBox()->click();
        find<QCheckBox>(kNextCaption)->click();
        find<QPushButton>("OK")->click();
        EXPECT_EQ(settings.Pong, 1 - start.pong) << "from " << +start.pong;
        EXPECT_EQ(settings.AutoNext, 1 - start.autoNext) << "from " << +start.autoNext;
    }
}

// The preview's ball should move at the pace of a flight at that speed, and the flight's
// timer is a precise one: a coarse timer may fire up to 5 % late.
TEST_F(DialogLayout, ThePreviewTicksAsPreciselyAsAFlight) {
    Open();
    ASSERT_NE(preview(), nullptr);
    EXPECT_EQ(preview()->timerType(), Qt::PreciseTimer);
}

// A tick must leave the preview's timer on its beat: restarted from each tick, it would fall
// behind by the time every tick takes. Seen as the order in which it and a timer of the same
// interval started just after it come due; about a millisecond passes, and the order does
// not depend on how long.
TEST_F(DialogLayout, ATickKeepsThePreviewOnItsBeat) {
    Open(1);
    ASSERT_EQ(preview()->interval(), 1);
    QTimer later;
    later.setTimerType(Qt::PreciseTimer);
    later.start(1);
    ASSERT_TRUE(QMetaObject::invokeMethod(preview(), "timeout"));

    QString order;
    QEventLoop loop;
    const auto note = [&](QChar timer) {
        if (!order.contains(timer)) order += timer;
        if (order.size() == 2) loop.quit();
    };
    QObject::connect(preview(), &QTimer::timeout, &loop, [&] { note('p'); });
    QObject::connect(&later, &QTimer::timeout, &loop, [&] { note('l'); });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(order, "pl");
}

TEST_F(DialogLayout, ThePreviewRunsOnlyWhileTheDialogsTimerIsOn) {
    Open();
    ASSERT_TRUE(preview()->isActive());
    dialog->Timer.Enabled = false;
    bar()->setValue(20);
    EXPECT_FALSE(preview()->isActive());
    dialog->Timer.Enabled = true;
    bar()->setValue(30);
    EXPECT_TRUE(preview()->isActive());
    EXPECT_EQ(preview()->interval(), 30);
}

TEST_F(DialogLayout, ClosingStopsThePreview) {
    const std::function<void()> closings[] = {
        [this] { find<QPushButton>("OK")->click(); },
        [this] { find<QPushButton>("Storno")->click(); },
        [this] { press(Qt::Key_Escape); },
        [this] { window->close(); },
    };
    int closing = 0;
    for (const auto& close : closings) {
        Open();
        window->show();
        ASSERT_TRUE(preview()->isActive());
        close();
        EXPECT_FALSE(window->isVisible()) << "closing " << closing;
        EXPECT_FALSE(preview()->isActive()) << "closing " << closing;
        ++closing;
    }
}

}  // namespace
}  // namespace dunivo::test
