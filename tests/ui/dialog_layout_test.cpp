// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QFrame>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>

#include "open_dialog.h"

namespace dunivo::test {
namespace {

constexpr const char* kNextCaption = "Automaticky odstartovat další hru";

// The dialog with a way to its wrapped caption and a key for its focused control.
class DialogLayout : public OpenDialog {
protected:
    QLabel* pongCaption() const {
        for (QLabel* label : window->findChildren<QLabel*>())
            if (label->wordWrap()) return label;
        ADD_FAILURE() << "no wrapped caption";
        return nullptr;
    }
    void press(int key) const {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(window->focusWidget(), &event);
    }
};

TEST_F(DialogLayout, SelfSizingLabelsFitTheirTextAndLeaveTheBarFree) {
    Open();
    QScrollBar* speed = bar();
    ASSERT_NE(speed, nullptr);
    for (const char* text : {"rychle", "10", "pomalu"}) {
        QLabel* label = find<QLabel>(text);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->size(), label->sizeHint()) << text;
        // A label reaching over the bar would take the clicks meant for it.
        EXPECT_FALSE(label->geometry().intersects(speed->geometry())) << text;
    }
}

// A label's picture against the same text drawn by Qt with the given alignment in a
// rectangle of the label's size.
void ExpectDrawnAligned(QLabel* label, Qt::Alignment alignment) {
    QImage expected(label->size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(label->palette().color(label->backgroundRole()));
    QPainter painter(&expected);
    painter.setFont(label->font());
    painter.setPen(label->palette().color(label->foregroundRole()));
    painter.drawText(expected.rect(), static_cast<int>(alignment), label->text());
    painter.end();
    EXPECT_EQ(label->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), expected)
        << label->text().toStdString();
}

TEST_F(DialogLayout, TheSlowMarkIsRightAlignedAndTheSpeedCentred) {
    Open();
    ExpectDrawnAligned(find<QLabel>("pomalu"), Qt::AlignRight | Qt::AlignVCenter);
    // A self-sized label is as wide as its text rounded up to whole pixels: the alignment
    // places the text within that fraction of a pixel.
    for (int value : {1, 77, 150}) {
        bar()->setValue(value);
        ExpectDrawnAligned(find<QLabel>(QString::number(value)), Qt::AlignHCenter | Qt::AlignVCenter);
    }
}

TEST_F(DialogLayout, TheTrackShowsItsColourInTheWindow) {
    Open();
    QLabel* ball = this->ball();
    ASSERT_NE(ball, nullptr);
    QWidget* track = ball->parentWidget();
    window->show();
    QApplication::processEvents();
    // Away from the ball, inside the track's sunken border.
    const QPoint inside = track->mapTo(window.get(), QPoint(200, 16));
    EXPECT_EQ(window->grab().toImage().pixelColor(inside), QColor(128, 255, 255));
    window->hide();
}

TEST_F(DialogLayout, TheBallPictureIsStretchedToItsBox) {
    Open();
    QLabel* ball = this->ball();
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->pixmap().size(), QSize(16, 16));
    EXPECT_EQ(ball->size(), QSize(16, 16));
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

TEST_F(DialogLayout, TheLongCaptionIsCentredOnItsBoxToHalfAPixel) {
    Open();
    QLabel* caption = pongCaption();
    QCheckBox* box = pongBox();
    ASSERT_TRUE(caption && box);
    // Twice each middle, to stay in whole pixels: top + height / 2.
    const int captionMiddle = 2 * caption->y() + caption->height();
    const int boxMiddle = 2 * box->y() + box->height();
    EXPECT_LE(std::abs(captionMiddle - boxMiddle), 1)
        << "caption at " << caption->y() << ", " << caption->height() << " high";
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
