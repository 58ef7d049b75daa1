// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app.h"
#include "child_process.h"
#include "ending_moments.h"
#include "platform/termination.h"
#include "window/setup_dialog_window.h"

// The ends that come as signals (SIGTERM, SIGINT, SIGHUP), from a session manager, `kill` or
// the terminal: whatever the program is doing, it exits with 0 at once, nothing of the game
// runs after it, and the settings file stays as a save left it. The whole game and the bare
// program run in child processes, which the parent ends with real signals; below them, the
// handlers, the pipe and the hold that carry a signal into the event loop. The user's own ways
// to end are in user_ends_test.cpp, which plays the same moments.
namespace dunivo::test {
namespace {

using ui::App;
using ui::SetupDialogWindow;

constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

QByteArray SettingsText(int speed, int pong = 0, int next = 0) {
    return QString("[Settings]\nNext=%1\nPong=%2\nSpeed=%3\n").arg(next).arg(pong).arg(speed).toUtf8();
}

TEST(Termination, SigtermEndsTheProgramWithZeroAtAnyMoment) {
    if (!ChildRole().isEmpty()) {
        for (const Moment& moment : Moments())
            if (ChildRole() == moment.role) return PlayMoment(moment);
        FAIL() << "no moment " << ChildRole().toStdString();
    }
    for (const Moment& moment : Moments()) {
        SCOPED_TRACE(moment.role);
        const OldSettings settings(HandWritten(moment.speed));
        ChildProcess child(moment.role, ConfigHome(settings));
        ASSERT_TRUE(child.start());
        if (!child.waitForLine("ready", 20000)) {
            child.finish(0);
            ADD_FAILURE() << "the child never got there\n" << child.transcript();
            continue;
        }
        QElapsedTimer sinceSignal;
        sinceSignal.start();
        child.terminate();
        const bool ended = child.finish(10000);
        const qint64 ms = sinceSignal.elapsed();
        EXPECT_TRUE(ended && child.exitedWithZero()) << child.transcript();
        EXPECT_LT(ms, kPromptMs) << "the end took " << ms << " ms";
        EXPECT_EQ(settings.contents(), settings.original()) << "the settings file changed";
    }
}

// The game itself, with no test hooks, offscreen and with the settings file of `settings`.
void StartGame(QProcess& game, const OldSettings& settings, const QStringList& arguments = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", settings.home());
    game.setProcessEnvironment(env);
    game.start(QCoreApplication::applicationDirPath() + "/dunivo", arguments);
}

// Until SIGTERM is in one of the `fields` of the process's status (SigBlk: the main thread
// holds it back, as from the program's first step until its handler stands; SigCgt: the
// handler is in place), the game cannot have done anything about it, and SIGTERM would just
// kill it, as it does while the loader still loads the libraries.
void WaitUntilStatusHolds(QProcess& game, const QStringList& fields) {
    const QString status = QString("/proc/%1/status").arg(game.processId());
    const QRegularExpression line(QString("^(?:%1):\\s*([0-9a-f]+)$").arg(fields.join('|')),
                                  QRegularExpression::MultilineOption);
    // Only once the game itself runs: between the fork and the exec the child is still a copy
    // of this program, whose mask it may hold for a moment.
    const QString exe = QString("/proc/%1/exe").arg(game.processId());
    const QString program = QFileInfo(game.program()).canonicalFilePath();
    QDeadlineTimer deadline(20000);
    for (;;) {
        QFile file(status);
        const QString text = file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
        for (QRegularExpressionMatchIterator m = line.globalMatch(text); m.hasNext();)
            if ((m.next().captured(1).toULongLong(nullptr, 16) >> (SIGTERM - 1) & 1) != 0 &&
                QFileInfo(exe).canonicalFilePath() == program)
                return;
        ASSERT_FALSE(deadline.hasExpired()) << "SIGTERM never showed in " << fields.join(' ').toStdString();
        ASSERT_EQ(game.state(), QProcess::Running) << game.readAllStandardError().toStdString();
        QThread::usleep(200);
    }
}

void WaitUntilCaught(QProcess& game) { WaitUntilStatusHolds(game, {"SigCgt"}); }

void ExpectEndedWithZero(QProcess& game) {
    ASSERT_TRUE(game.state() == QProcess::NotRunning || game.waitForFinished(10000));
    EXPECT_EQ(game.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(game.exitCode(), 0) << game.readAllStandardError().toStdString();
}

// The program itself, right after its start: no test hooks, only the signal. A session
// manager starts it with Qt's own single-dash option and the session to restore.
TEST(Termination, TheGameEndsWithZeroOnSigtermRightAfterItsStart) {
    if (!QFile::exists(QCoreApplication::applicationDirPath() + "/dunivo"))
        GTEST_SKIP() << "build the dunivo target to run this";
    for (const QStringList& arguments : {QStringList{}, QStringList{"-session", "1a2b3c4d5e_1766700000_42"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const OldSettings settings(HandWritten(42, 1, 1));
        QProcess game;
        StartGame(game, settings, arguments);
        ASSERT_TRUE(game.waitForStarted(10000));
        WaitUntilCaught(game);
        QElapsedTimer sinceSignal;
        sinceSignal.start();
        game.terminate();
        ExpectEndedWithZero(game);
        EXPECT_LT(sinceSignal.elapsed(), kPromptMs);
        EXPECT_EQ(settings.contents(), settings.original());
    }
}

// A desktop that logs out sends TERM and HUP together, an impatient user Ctrl+C many times:
// however many requests come, in whatever order and spacing, the first ends the game and the
// others die with it, also the ones that come while it is still starting (from its first
// step on) or already tearing down.
TEST(Termination, BurstsOfSignalsEndTheGameWithZero) {
    if (!QFile::exists(QCoreApplication::applicationDirPath() + "/dunivo"))
        GTEST_SKIP() << "build the dunivo target to run this";
    struct Burst {
        const char* name;
        std::vector<int> sent;
        int gapUs;  // between two signals
    };
    std::vector<int> fifty;
    for (int i = 0; i < 50; ++i) fifty.push_back(kEndingSignals[i % 3]);
    const std::vector<Burst> bursts{
        {.name = "TERM and HUP together", .sent = {SIGTERM, SIGHUP}, .gapUs = 0},
        {.name = "TERM twice", .sent = {SIGTERM, SIGTERM}, .gapUs = 0},
        {.name = "HUP, INT and TERM", .sent = {SIGHUP, SIGINT, SIGTERM}, .gapUs = 0},
        {.name = "INT, then TERM a millisecond later", .sent = {SIGINT, SIGTERM}, .gapUs = 1000},
        {.name = "fifty in a row", .sent = fifty, .gapUs = 200},
    };
    for (const bool started : {false, true}) {
        for (const Burst& burst : bursts) {
            SCOPED_TRACE(std::string(burst.name) + (started ? " once the game handles them" : " at its start"));
            for (int round = 0; round < 2; ++round) {
                const OldSettings settings(HandWritten(42, 1, 1));
                QProcess game;
                StartGame(game, settings);
                ASSERT_TRUE(game.waitForStarted(10000));
                WaitUntilStatusHolds(game, started ? QStringList{"SigCgt"} : QStringList{"SigBlk", "SigCgt"});
                for (int signal : burst.sent) {
                    ::kill(static_cast<pid_t>(game.processId()), signal);
                    if (burst.gapUs > 0) QThread::usleep(burst.gapUs);
                }
                ExpectEndedWithZero(game);
                EXPECT_EQ(settings.contents(), settings.original());
            }
        }
    }
    // And requests that go on coming until the game is gone: some of them reach its teardown.
    const OldSettings settings(HandWritten(42, 1, 1));
    QProcess game;
    StartGame(game, settings);
    ASSERT_TRUE(game.waitForStarted(10000));
    WaitUntilCaught(game);
    const pid_t pid = static_cast<pid_t>(game.processId());
    for (int sent = 0; game.state() == QProcess::Running && sent < 20000; ++sent) {
        ::kill(pid, kEndingSignals[sent % 3]);
        game.waitForFinished(0);
        QThread::usleep(100);
    }
    ExpectEndedWithZero(game);
    EXPECT_EQ(settings.contents(), settings.original());
}

// One save after another, each with other values, until the signal: the file always holds
// one whole save, never a mix of two, whenever the signal comes.
TEST(Termination, ASignalDuringSavesLeavesOneWholeSave) {
    auto valuesOf = [](int n) { return SettingsText(1 + n % 150, n % 2, n / 2 % 2); };
    if (ChildRole() == "saving") {
        App app;
        app.start();
        QObject scope;
        std::function<void(int)> save = [&](int n) {
            QTimer::singleShot(0, &scope, [&, n] {
                SetupDialogWindow* dialog = VisibleTopLevel<SetupDialogWindow>();
                if (dialog == nullptr) {
                    ADD_FAILURE() << "no settings dialog";
                    return;
                }
                dialog->findChild<QScrollBar*>()->setValue(1 + n % 150);
                for (QCheckBox* box : dialog->findChildren<QCheckBox*>()) {
                    const bool pong = box->text().isEmpty();  // its caption is a label of its own
                    box->setChecked(pong ? n % 2 == 1 : n / 2 % 2 == 1);
                }
                for (QPushButton* button : dialog->findChildren<QPushButton*>())
                    if (button->text() == "OK") button->click();
            });
            app.window().enter([&] { app.game().mnuSetup_Click(); });
            if (app.game().Ended()) return;
            std::printf("saved %d\n", n);
            std::fflush(stdout);
            QTimer::singleShot(0, &scope, [&save, n] { save(n + 1); });
        };
        QTimer::singleShot(0, &scope, [&] { save(0); });
        QTimer::singleShot(20000, &scope, [] { QCoreApplication::exit(1); });
        EXPECT_EQ(QApplication::exec(), 0);
        return;
    }
    for (int after : {0, 1, 2, 5, 11}) {
        SCOPED_TRACE("signal after save " + std::to_string(after));
        const OldSettings settings(SettingsText(10));
        ChildProcess child("saving", ConfigHome(settings));
        ASSERT_TRUE(child.start());
        ASSERT_TRUE(child.waitForLine(QString("saved %1").arg(after).toUtf8(), 20000)) << child.transcript();
        child.terminate();
        EXPECT_TRUE(child.finish(10000) && child.exitedWithZero()) << child.transcript();
        const QByteArray text = settings.contents();
        bool whole = false;
        for (int n = after; n < after + 1000 && !whole; ++n) whole = text == valuesOf(n);
        EXPECT_TRUE(whole) << text.toStdString();
    }
}

// Without the game, in this process: the handlers, the pipe and the signal mask as the
// kernel sees them.
void Sentinel(int) {}

void (*HandlerOf(int signal))(int) {
    struct sigaction now = {};
    sigaction(signal, nullptr, &now);
    return now.sa_handler;
}

std::set<int> OpenDescriptors() {
    std::set<int> open;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        open.insert(std::stoi(entry.path().filename().string()));
    return open;
}

// Whoever had the signals before gets them back, and no descriptor stays open: also when the
// pipe's read end is descriptor 0, as in a program started with its standard input closed.
TEST(Termination, GivesBackTheHandlersAndTheDescriptorsItTook) {
    for (const bool inputClosed : {false, true}) {
        SCOPED_TRACE(inputClosed ? "standard input closed" : "standard input open");
        struct sigaction sentinel = {};
        sentinel.sa_handler = Sentinel;
        struct sigaction before[std::size(kEndingSignals)];
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) sigaction(kEndingSignals[i], &sentinel, &before[i]);
        const int input = inputClosed ? ::dup(0) : -1;
        if (inputClosed) ::close(0);
        const std::set<int> open = OpenDescriptors();
        {
            const ui::Termination termination([] {});
            for (int signal : kEndingSignals) EXPECT_NE(HandlerOf(signal), &Sentinel) << strsignal(signal);
            if (inputClosed) {
                EXPECT_NE(::fcntl(0, F_GETFD), -1) << "the pipe did not get descriptor 0";
            }
        }
        const std::set<int> after = OpenDescriptors();
        if (inputClosed) {
            ::dup2(input, 0);
            ::close(input);
        }
        EXPECT_EQ(after, open);
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
            EXPECT_EQ(HandlerOf(kEndingSignals[i]), &Sentinel) << strsignal(kEndingSignals[i]);
            sigaction(kEndingSignals[i], &before[i], nullptr);
        }
    }
}

// Each of the three signals asks for the end, which runs in the event loop, not in the
// handler; however many requests are waiting when the loop looks, it runs once.
TEST(Termination, RunsTheEndOnceForTheRequestsWaiting) {
    struct Case {
        int signal;
        int times;
    };
    for (const Case c : {Case{SIGTERM, 1}, Case{SIGINT, 1}, Case{SIGHUP, 1}, Case{SIGTERM, 2}, Case{SIGINT, 200}}) {
        SCOPED_TRACE(std::string(strsignal(c.signal)) + " " + std::to_string(c.times) + " times");
        int ends = 0;
        const ui::Termination termination([&ends] { ++ends; });
        for (int i = 0; i < c.times; ++i) std::raise(c.signal);
        EXPECT_EQ(ends, 0);
        for (int round = 0; round < 5; ++round) QCoreApplication::processEvents();
        EXPECT_EQ(ends, 1);
    }
}

// Fills the stack below its caller with ones: what a signal set left unfilled by the next
// call would hold.
[[gnu::noinline]] void LitterTheStack() {
    volatile unsigned char litter[16384];
    for (std::size_t i = 0; i < sizeof litter; ++i) litter[i] = 0xff;
}

// A child of its own, since what it holds is the whole process's. Until the handler is in
// place a request waits, and only the three ending signals wait; then the handler takes it.
// After the last hold the requests are ignored on every thread, also a thread that never
// blocked them, and also once the termination has gone.
TEST(Termination, HoldingDefersTheSignalsUntilTheHandlerAndThenIgnoresThemOnEveryThread) {
    if (ChildRole() == "holding") {
        sigset_t before;
        pthread_sigmask(SIG_SETMASK, nullptr, &before);
        LitterTheStack();
        ui::Termination::HoldUntilReady();
        sigset_t held;
        pthread_sigmask(SIG_SETMASK, nullptr, &held);
        for (int signal = 1; signal < NSIG; ++signal) {
            const bool ending =
                std::find(std::begin(kEndingSignals), std::end(kEndingSignals), signal) != std::end(kEndingSignals);
            EXPECT_EQ(sigismember(&held, signal) == 1, ending || sigismember(&before, signal) == 1)
                << strsignal(signal);
        }
        std::raise(SIGHUP);  // with its default action: the end of this process, unless held
        std::atomic<bool> done = false;
        std::thread unblocked;
        {
            int ends = 0;
            const ui::Termination termination([&ends] { ++ends; });
            sigset_t ready;
            pthread_sigmask(SIG_SETMASK, nullptr, &ready);
            for (int signal : kEndingSignals) EXPECT_EQ(sigismember(&ready, signal), sigismember(&before, signal));
            for (int round = 0; round < 5; ++round) QCoreApplication::processEvents();
            EXPECT_EQ(ends, 1) << "the request that waited was lost";
            // Started now, the thread takes the signals as they come.
            unblocked = std::thread([&done] {
                while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            });
            ui::Termination::HoldFromNowOn();
            for (int signal : kEndingSignals) {
                ::kill(::getpid(), signal);
                pthread_kill(unblocked.native_handle(), signal);
            }
        }
        for (int signal : kEndingSignals) {
            EXPECT_EQ(HandlerOf(signal), SIG_IGN) << strsignal(signal);
            ::kill(::getpid(), signal);
            pthread_kill(unblocked.native_handle(), signal);
        }
        EXPECT_EQ(HandlerOf(SIGUSR1), SIG_DFL) << "a signal that does not end the game was touched";
        done = true;
        unblocked.join();
        SayToParent("survived");
        return;
    }
    ChildProcess child("holding");
    ASSERT_TRUE(child.start());
    EXPECT_TRUE(child.finish(10000) && child.exitedWithZero()) << child.transcript();
    EXPECT_TRUE(child.out().contains("survived\n")) << child.transcript();
}

}  // namespace
}  // namespace dunivo::test
