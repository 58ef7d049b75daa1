// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>

#include "child_process.h"
#include "deferred_sound.h"
#include "sound.h"
#include "sound_waves.h"

namespace dunivo::test {
namespace {

// A child sees no audio server at all: a private runtime folder, and no server started on
// its behalf.
QProcessEnvironment NoAudioServer(const QTemporaryDir& runtime) {
    EXPECT_TRUE(WriteFile(runtime.filePath("client.conf"), "autospawn = no\n"));
    QProcessEnvironment env;
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("PULSE_RUNTIME_PATH", runtime.path());
    env.insert("PULSE_CLIENTCONFIG", runtime.filePath("client.conf"));
    env.insert("PULSE_SERVER", "\x01");
    return env;
}

// The service is built in a child process so that what it says on standard error is all
// there is, and so that it sees no audio server.
TEST(SoundFaults, BadFilesAndNoOutputAreSilentNeverBlockAndAreSaidOncePerRun) {
    const QByteArray folder = ChildRole();
    if (!folder.isEmpty()) {
        ui::PulseSound sound;
        for (int round = 0; round < 3; ++round) {
            for (const char* name : {"Missing.WAV", "Empty.WAV", "Text.WAV", "Good.WAV"}) {
                sound.Play(folder.toStdString() + "/" + name);
                QCoreApplication::processEvents();
            }
        }
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
        return;
    }

    QTemporaryDir files;
    QTemporaryDir runtime;
    ASSERT_TRUE(files.isValid() && runtime.isValid());
    ASSERT_TRUE(WriteFile(files.filePath("Empty.WAV"), {}));
    ASSERT_TRUE(WriteFile(files.filePath("Text.WAV"), "Not a sound, only words renamed to look like one.\n"));
    ASSERT_TRUE(WriteFile(files.filePath("Good.WAV"), ToneWave(0.1, 0)));
    ChildProcess child(files.path().toUtf8(), NoAudioServer(runtime));
    ASSERT_TRUE(child.start());
    if (!child.finish(10000)) FAIL() << "the sound service blocked";
    EXPECT_EQ(child.exitCode(), 0) << child.transcript();

    QStringList said = QString::fromUtf8(child.err()).split('\n', Qt::SkipEmptyParts);
    said.sort();
    QStringList expected = {
        "dunivo: no audio server; the game is silent until one starts",
        "dunivo: cannot play " + files.filePath("Missing.WAV") + ": there is no such file",
        "dunivo: cannot play " + files.filePath("Empty.WAV") + ": the file is empty",
        "dunivo: cannot play " + files.filePath("Text.WAV") + ": it is not a WAV file",
    };
    expected.sort();
    EXPECT_EQ(said, expected);
}

// The game's sound is the service of the sound module, loaded by the first Warm() or, when
// none came, by the first sound, and loaded once: each load would reach for the server anew.
TEST(DeferredSound, TheModuleIsLoadedOnceAndEverySoundGoesThroughIt) {
    const QByteArray role = ChildRole();
    if (!role.isEmpty()) {
        ui::DeferredSound sound;
        if (role.startsWith("warm twice:")) {
            sound.Warm();
            sound.Warm();
        }
        sound.Play(role.mid(role.indexOf(':') + 1).toStdString() + "/Missing.WAV");
        return;
    }
    for (const char* start : {"play:", "warm twice:"}) {
        SCOPED_TRACE(start);
        QTemporaryDir files;
        QTemporaryDir runtime;
        ASSERT_TRUE(files.isValid() && runtime.isValid());
        ChildProcess child(start + files.path().toUtf8(), NoAudioServer(runtime));
        ASSERT_TRUE(child.start());
        ASSERT_TRUE(child.finish(10000)) << "the sound blocked";
        EXPECT_EQ(child.exitCode(), 0) << child.transcript();
        QStringList said = QString::fromUtf8(child.err()).split('\n', Qt::SkipEmptyParts);
        said.sort();
        EXPECT_EQ(said, QStringList({"dunivo: cannot play " + files.filePath("Missing.WAV") + ": there is no such file",
                                     "dunivo: no audio server; the game is silent until one starts"}));
    }
}

}  // namespace
}  // namespace dunivo::test
