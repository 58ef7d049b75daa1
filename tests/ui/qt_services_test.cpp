// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QTimerEvent>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "child_process.h"
#include "harness.h"
#include "platform/qt_services.h"

namespace dunivo::test {
namespace {

// Left unseeded, every game would get the landscape of the generator's default seed.
TEST(QtRandom, DrawsFromASeedOfItsOwn) {
    ui::QtRandom random;
    QRandomGenerator unseeded;
    std::vector<float> drawn, fromTheDefault;
    for (int i = 0; i < 4; ++i) {
        drawn.push_back(random.Rnd());
        fromTheDefault.push_back(static_cast<float>(unseeded.bounded(1u << 24)) / static_cast<float>(1u << 24));
    }
    EXPECT_NE(drawn, fromTheDefault);
}

// Even the generator's highest values stay below 1: the top draw is the largest float under it.
TEST(QtRandom, TheTopDrawIsTheLargestFloatBelowOne) {
    // The ninth value from this seed is one of the generator's 128 highest: a draw with more
    // bits than a float holds would round it up to 1.
    constexpr quint32 kSeed = 1167573;
    constexpr int kTopDraw = 8;
    QRandomGenerator probe(kSeed);
    probe.discard(kTopDraw);
    ASSERT_GE(probe.generate(), 0xffffff80u) << "the seed no longer reaches the generator's top";

    QRandomGenerator generator(kSeed);
    float top = 0;
    for (int i = 0; i <= kTopDraw; ++i) top = std::max(top, ui::UnitDraw(generator));
    EXPECT_EQ(top, std::nextafter(1.0f, 0.0f));
}

// What one wait did: how often the hook before it ran, whether the events pending at its
// start ran inside it, and the timer it armed to end it (-1 for none).
struct Waited {
    int hooks = 0;
    bool ranEvents = false;
    int timerMs = -1;
    Qt::TimerType timerType = Qt::VeryCoarseTimer;
};

Waited Wait(double now, double deadline, bool ending) {
    FakeClock clock;
    clock.now = now;
    Waited waited;
    ui::QtEventPump pump(
        clock, [&waited] { ++waited.hooks; }, ending);
    // Qt keeps each single-shot timer as a child of the event dispatcher: the one that
    // appears during the wait is the wait's own. It is read, then fired at once, so that
    // no wait takes real time.
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    const QObjectList before = dispatcher->children();
    QObject scope;
    QTimer::singleShot(0, &scope, [&] {
        waited.ranEvents = true;
        const QObjectList now = dispatcher->children();
        for (QObject* timer : now) {
            if (before.contains(timer)) continue;
            for (const QAbstractEventDispatcher::TimerInfo& info : dispatcher->registeredTimers(timer)) {
                waited.timerMs = info.interval;
                waited.timerType = info.timerType;
                QTimerEvent fire(info.timerId);
                QCoreApplication::sendEvent(timer, &fire);
            }
        }
    });
    pump.PumpUntil(deadline);
    return waited;
}

TEST(QtEventPump, WaitsOnAPreciseTimerUntilTheDeadlineRoundedUpToAMillisecond) {
    struct Case {
        const char* what;
        double now;
        double deadline;
        bool ending;
        Waited expected;
    };
    const Case cases[] = {
        {"a quarter of a second ahead", 10.0, 10.25, false, {1, true, 250, Qt::PreciseTimer}},
        {"less than a millisecond ahead", 10.0, 10.0004, false, {1, true, 1, Qt::PreciseTimer}},
        {"due right now", 10.0, 10.0, false, {1, false, -1, Qt::VeryCoarseTimer}},
        {"half a second past", 10.0, 9.5, false, {1, false, -1, Qt::VeryCoarseTimer}},
        {"the program is ending", 10.0, 10.25, true, {0, false, -1, Qt::VeryCoarseTimer}},
    };
    for (const Case& c : cases) {
        const Waited waited = Wait(c.now, c.deadline, c.ending);
        EXPECT_EQ(waited.hooks, c.expected.hooks) << c.what;
        EXPECT_EQ(waited.ranEvents, c.expected.ranEvents) << c.what;
        EXPECT_EQ(waited.timerMs, c.expected.timerMs) << c.what;
        EXPECT_EQ(waited.timerType, c.expected.timerType) << c.what;
    }
    // Due at the clock's start, so that no fault of the arithmetic can make it a long wait.
    FakeClock clock;
    clock.now = 0;
    const bool ending = false;
    ui::QtEventPump withoutHook(clock, {}, ending);
    EXPECT_NO_THROW(withoutHook.PumpUntil(0)) << "the hook before a wait is optional";
}

// The build tree keeps the sounds beside the program.
TEST(QtProgram, TheSoundsLieInTheProgramsOwnFolder) {
    ui::QtProgram program({});
    const std::string folder = program.Folder();
    EXPECT_EQ(folder, QCoreApplication::applicationDirPath().toStdString());
    EXPECT_TRUE(QFile::exists(QString::fromStdString(folder) + "/FireR.WAV"));
}

// A program found neither beside its sounds nor beside an installed data folder still looks
// for them in its own folder, where a missing sound then names its place.
TEST(QtProgram, WithoutSoundsAnywhereItsOwnFolderIsTheirs) {
    if (ChildRole() == "folder") {
        std::printf("folder %s\n", ui::QtProgram({}).Folder().c_str());
        return;
    }
    // The program runs from a folder of its own.
    QTemporaryDir elsewhere(QCoreApplication::applicationDirPath() + "/program-XXXXXX");
    ASSERT_TRUE(elsewhere.isValid());
    ChildProcess child("folder");
    ASSERT_TRUE(child.runFrom(elsewhere.path()));
    ASSERT_TRUE(child.start());
    ASSERT_TRUE(child.finish(10000)) << child.transcript();
    EXPECT_TRUE(child.out().contains("folder " + QFile::encodeName(QDir(elsewhere.path()).canonicalPath()) + "\n"))
        << child.transcript();
}

}  // namespace
}  // namespace dunivo::test
