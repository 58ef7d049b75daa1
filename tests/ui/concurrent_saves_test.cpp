// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <iostream>
#include <string>

#include "app.h"
#include "child_process.h"

// Two games that close together each save their three settings at nearly the same moment;
// whichever comes last, the file holds exactly its three values, and nothing else is left in
// the folder. Each game is a child process that saves once for every line its parent sends.
namespace dunivo::test {
namespace {

using ui::App;

struct Triple {
    int pong, speed, next;
};
constexpr Triple kA{1, 7, 0};
constexpr Triple kB{0, 13, 1};
constexpr int kRounds = 250;

QByteArray Text(const Triple& t) {
    return QString("[Settings]\nNext=%1\nPong=%2\nSpeed=%3\n").arg(t.next).arg(t.pong).arg(t.speed).toUtf8();
}

void SaveOnEveryLine(const Triple& t) {
    App app;
    app.start();
    Game& g = app.game();
    g.Pong = static_cast<std::uint8_t>(t.pong);
    g.Speed = static_cast<std::uint8_t>(t.speed);
    g.AutoNext = static_cast<std::uint8_t>(t.next);
    std::printf("ready\n");
    std::fflush(stdout);
    for (std::string line; std::getline(std::cin, line);) {
        g.SaveSettings();
        std::printf("saved\n");
        std::fflush(stdout);
    }
}

TEST(ConcurrentSaves, TwoGamesClosingTogetherLeaveOneGamesWholeFile) {
    if (ChildRole() == "a") return SaveOnEveryLine(kA);
    if (ChildRole() == "b") return SaveOnEveryLine(kB);
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    QProcessEnvironment env;
    env.insert("XDG_CONFIG_HOME", temp.path());
    env.insert("HOME", temp.path());
    ChildProcess a("a", env), b("b", env);
    ASSERT_TRUE(a.start() && b.start());
    ASSERT_TRUE(a.waitForLine("ready", 10000)) << a.transcript();
    ASSERT_TRUE(b.waitForLine("ready", 10000)) << b.transcript();

    const QString folder = temp.path() + "/Dunivo";
    int mixed = 0, leftovers = 0;
    for (int round = 0; round < kRounds; ++round) {
        a.write("save\n");
        // From together to three milliseconds apart, as two closes come.
        QThread::usleep(static_cast<unsigned long>(round % 7) * 500);
        b.write("save\n");
        ASSERT_TRUE(a.waitForLine("saved", 5000)) << a.transcript();
        ASSERT_TRUE(b.waitForLine("saved", 5000)) << b.transcript();
        QFile file(folder + "/Dunivo.conf");
        const QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        if (text != Text(kA) && text != Text(kB)) {
            ++mixed;
            ADD_FAILURE() << "round " << round << " left " << ::testing::PrintToString(text.toStdString());
        }
        const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        if (names != QStringList{"Dunivo.conf"}) {
            ++leftovers;
            ADD_FAILURE() << "round " << round << " left " << names.join(' ').toStdString();
        }
    }
    a.closeInput();
    b.closeInput();
    ASSERT_TRUE(a.finish(10000) && b.finish(10000));
    EXPECT_TRUE(a.exitedWithZero()) << a.transcript();
    EXPECT_TRUE(b.exitedWithZero()) << b.transcript();
    EXPECT_FALSE(a.err().contains("cannot save")) << a.transcript();
    EXPECT_FALSE(b.err().contains("cannot save")) << b.transcript();
    std::printf("%d rounds of two concurrent saves: %d mixed files, %d with leftovers\n", kRounds, mixed, leftovers);
}

}  // namespace
}  // namespace dunivo::test
