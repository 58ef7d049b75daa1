// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QImage>
#include <QMetaObject>
#include <QPaintEvent>
#include <QRegion>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <map>
#include <string>

#include "app.h"
#include "case_name.h"
#include "harness.h"
#include "platform/qt_images.h"
#include "private_config.h"
#include "shown_field.h"

namespace dunivo::test {
namespace {

int DifferingPixels(const QImage& shown, const QImage& core) {
    if (shown.size() != core.size()) return core.width() * core.height();
    int differ = 0;
    for (int y = 0; y < core.height(); ++y)
        for (int x = 0; x < core.width(); ++x) differ += shown.pixel(x, y) == core.pixel(x, y) ? 0 : 1;
    return differ;
}

// The pixels the window shows otherwise than the core holds them, once the frames it holds
// back (one of the screen's, 17 ms at 60 Hz) have come: on a loaded machine they may come
// later than any fixed wait, so the look is taken again until they agree or seconds pass.
int DifferingOnceShown(ui::MainWindow& window, const Surface& field) {
    int differ = 0;
    (void)QTest::qWaitFor(
        [&] {
            differ = DifferingPixels(ShownField(window), CoreField(field));
            return differ == 0;
        },
        5000);
    return differ;
}

// The screen repaints only what changed since its last frame; whatever a flight draws and
// erases in between, after each frame it must show the field exactly.
TEST(Playfield, ThroughAFlightEachFrameShowsTheFieldExactly) {
    const PrivateConfig config;
    ui::App app;
    app.start();
    ui::MainWindow& window = app.window();
    Game& game = app.game();
    ASSERT_EQ(DifferingOnceShown(window, game.pctField), 0) << "at the start";

    window.enter([&game] {
        game.mnuMulti_Click();
        // Flat ground, so that no hill of the random landscape cuts the flight short.
        game.pctField.Box(0, 0, Game::kFieldWidth - 1, Game::kFieldHeight - 1, kSkyCyan);
        game.pctField.Box(0, 300, Game::kFieldWidth - 1, Game::kFieldHeight - 1, kGroundGreen);
        game.TankRed.Move(100, 294);
        game.TankBlue.Move(500, 294);
        game.scrAngle.Set(20);
        game.scrPower.Set(600);
        game.Fire();
        // The test runs the ticks itself, with a frame between some of them.
        game.tmTimer.Interval = 60'000;
    });
    int ticks = 0;
    while (game.Flying != kFalse && ticks < 5000) {
        window.enter([&game] { game.tmTimer_Timer(); });
        if (++ticks % 40 == 0) {
            ASSERT_EQ(DifferingOnceShown(window, game.pctField), 0) << "after tick " << ticks;
        }
    }
    ASSERT_EQ(game.Flying, kFalse) << "the shell never landed";
    ASSERT_GT(ticks, 80) << "too short a flight to see frames in it";
    EXPECT_EQ(DifferingOnceShown(window, game.pctField), 0) << "after the landing";
}

// The region of each paint event, by the painted widget's accessible name (or its class).
class PaintLog : public QObject {
public:
    std::map<std::string, QRegion> painted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            const auto* widget = static_cast<QWidget*>(watched);
            const QString name = widget->accessibleName();
            painted[(name.isEmpty() ? QString(widget->metaObject()->className()) : name).toStdString()] +=
                static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }
};

// The real window on the game's fake services: the field's frames are timed on the fake
// clock, and a held-back frame comes when the test fires the wake timer.
class FieldFrames : public ::testing::Test {
protected:
    FieldFrames() {
        window.start();
        QCoreApplication::processEvents();
        // Long after the start-up's frame, so the first change below shows at once.
        h.clock.now += 1;
    }

    ui::PlayfieldWidget& widget() { return *window.playfield(); }
    PictureBox& field() { return h.game.pctField; }

    // Draws a box in a colour not drawn before, in pixels, then the window advances, as
    // after an entry.
    void change(QRect area = QRect(10, 10, 1, 1)) {
        const ScaleMode mode = field().ScaleMode;
        field().ScaleMode = ScaleMode::Pixels;
        field().Box(area.left(), area.top(), area.right(), area.bottom(), RGB(0, 0, ++changes_));
        field().ScaleMode = mode;
        window.advance();
    }

    // Whether the screen took the field's changes at once, with no frame left waiting.
    bool shownAtOnce() { return !field().Touched() && !window.wakeTimer().isActive(); }
    // A frame of the window's screen, and the moment the wake timer is set for, in ms.
    double frameMs() const { return 1000 * ui::FrameSeconds(window.screen()->refreshRate()); }
    double wakeAtMs() { return h.clock.now * 1000 + window.wakeTimer().interval(); }

    Harness h;
    ui::MainWindow window{h.game, h.clock};

private:
    int changes_ = 0;
};

struct FrameCase {
    const char* name;
    double shortOfAFrameMs;  // how long before a frame has passed since the last one was shown
    int waitMs;              // until the next frame, or 0 for at once
};

class FramePacing : public FieldFrames, public ::testing::WithParamInterface<FrameCase> {};

// A frame of the screen: a change a whole frame after the last one shows at once, a sooner
// one waits for the rest of the frame in whole ms, rounded up so that it never comes early.
TEST_P(FramePacing, AChangeSoonerThanAFrameAfterTheLastWaitsForTheNextFrame) {
    const FrameCase& c = GetParam();
    const double frame = frameMs();
    change();
    ASSERT_TRUE(shownAtOnce()) << "the first change after a quiet second";
    const double shown = h.clock.now;
    h.clock.now = shown + (frame - c.shortOfAFrameMs) / 1000;
    change();
    if (c.waitMs == 0) {
        EXPECT_TRUE(shownAtOnce());
        return;
    }
    ASSERT_TRUE(window.wakeTimer().isActive());
    EXPECT_EQ(window.wakeTimer().interval(), c.waitMs);
    EXPECT_TRUE(field().Touched()) << "the change is held back";
    // A further change within the same frame waits for it too.
    h.clock.now = shown + (frame - c.shortOfAFrameMs / 2) / 1000;
    change();
    EXPECT_GE(wakeAtMs(), shown * 1000 + frame);
    EXPECT_LT(wakeAtMs(), shown * 1000 + frame + 1);
    // The wake timer fires as a single shot does: it stops, then times out.
    h.clock.now = shown + (frame - c.shortOfAFrameMs + c.waitMs) / 1000;
    window.wakeTimer().stop();
    QMetaObject::invokeMethod(&window.wakeTimer(), "timeout");
    EXPECT_FALSE(field().Touched()) << "the frame shows the held-back changes";
    EXPECT_FALSE(window.wakeTimer().isActive()) << "nothing more to wake for";
    // The next frame counts from this one.
    h.clock.now += 0.005;
    change();
    ASSERT_TRUE(window.wakeTimer().isActive());
    EXPECT_EQ(window.wakeTimer().interval(), static_cast<int>(std::ceil(frame - 5)));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(, FramePacing, ::testing::Values(
    FrameCase{.name = "ElevenMsShort",       .shortOfAFrameMs = 11,   .waitMs = 11},
    FrameCase{.name = "AMsAndAHalfShort",    .shortOfAFrameMs = 1.5,  .waitMs = 2},
    FrameCase{.name = "JustShort",           .shortOfAFrameMs = 0.01, .waitMs = 1},
    FrameCase{.name = "AFrameAfter",         .shortOfAFrameMs = 0,    .waitMs = 0},
    FrameCase{.name = "JustOverAFrameAfter", .shortOfAFrameMs = -0.6, .waitMs = 0}),
    CaseName());
// clang-format on

// A held-back frame comes once: after it nothing wakes the program until the field changes.
TEST_F(FieldFrames, AHeldBackFrameComesOnceByItself) {
    change();
    h.clock.now += 0.005;
    change();
    ASSERT_TRUE(window.wakeTimer().isActive());
    // The game's clock has reached the frame when the timer fires.
    h.clock.now += frameMs() / 1000;
    QEventLoop loop;
    QObject::connect(&window.wakeTimer(), &QTimer::timeout, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_FALSE(field().Touched()) << "the frame did not come";
    EXPECT_FALSE(window.wakeTimer().isActive());
}

// A change repaints the changed pixels of the field and nothing else of the window, not
// even what lies beneath the field.
// A paint shows the field as the window last took it, even when the field has changed again
// before the paint comes: a shell drawn and erased again between two takes (a flight of many
// ticks in a frame) is reported by neither, so a paint that showed it would leave it there.
TEST_F(FieldFrames, APaintShowsTheFieldAsLastTakenNotAsItIsMeanwhile) {
    const QRect area(40, 40, 4, 4);
    change(area);
    ASSERT_TRUE(shownAtOnce());
    const QImage taken = CoreField(field());
    // The shell passes through the area after the take, before the paint comes.
    field().ScaleMode = ScaleMode::Pixels;
    const Colour before = field().PixelAt(41, 41);
    field().Box(41, 41, 41, 41, kShellRed);
    QCoreApplication::processEvents();
    EXPECT_EQ(ShownField(window).pixel(41, 41), taken.pixel(41, 41)) << "a paint showed what was not taken";
    field().Box(41, 41, 41, 41, before);
    // The next frame finds nothing changed since the take, and the screen shows the field.
    h.clock.now += 1;
    window.advance();
    QCoreApplication::processEvents();
    EXPECT_EQ(ShownField(window).pixel(41, 41), CoreField(field()).pixel(41, 41)) << "the shell stayed on the screen";
}

TEST_F(FieldFrames, AChangeRepaintsOnlyTheChangedRectangle) {
    PaintLog log;
    for (QWidget* w : window.findChildren<QWidget*>()) w->installEventFilter(&log);
    window.installEventFilter(&log);
    const QRect area(101, 51, 13, 9);
    change(area);
    ASSERT_TRUE(shownAtOnce());
    QCoreApplication::processEvents();
    EXPECT_EQ(log.painted, (std::map<std::string, QRegion>{{"Bojiště", QRegion(area)}}));
}

// Over the field the pointer is the normal one before the first shot, the field's own
// invisible cursor while a shell flies, and the arrow once it has landed.
TEST_F(FieldFrames, ThePointerOverTheFieldFollowsTheShot) {
    EXPECT_FALSE(widget().testAttribute(Qt::WA_SetCursor)) << "before the first shot";
    window.enter([this] {
        h.game.mnuMulti_Click();
        h.game.Fire();
    });
    ASSERT_NE(h.game.Flying, kFalse);
    EXPECT_EQ(widget().cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(widget().cursor().pixmap().toImage(), ui::FieldCursorImage().pixmap().toImage());
    h.runTimer();
    ASSERT_EQ(h.game.Flying, kFalse);
    window.enter([] {});
    EXPECT_EQ(widget().cursor().shape(), Qt::ArrowCursor);
}

}  // namespace
}  // namespace dunivo::test
