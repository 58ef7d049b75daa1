// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>

#include "child_process.h"
#include "sound.h"

namespace dunivo::test {
namespace {

// A short, valid 8 kHz mono WAV of silence.
QByteArray TinyWave() {
    constexpr int kSamples = 800;
    auto le32 = [](int v) {
        QByteArray b(4, '\0');
        for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((v >> (8 * i)) & 0xff);
        return b;
    };
    auto le16 = [](int v) { return QByteArray{static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff)}; };
    return "RIFF" + le32(36 + 2 * kSamples) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(8000) + le32(16000) +
           le16(2) + le16(16) + "data" + le32(2 * kSamples) + QByteArray(2 * kSamples, '\0');
}

void Write(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// The service is built in a child process so that what it says on standard error is all
// there is, and so that it sees no audio server at all: a private runtime folder, and no
// server started on its behalf.
TEST(QtSoundFaults, BadFilesAndNoOutputAreSilentNeverBlockAndAreSaidOncePerRun) {
    const QByteArray folder = ChildRole();
    if (!folder.isEmpty()) {
        ui::QtSound sound;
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
    Write(files.filePath("Empty.WAV"), {});
    Write(files.filePath("Text.WAV"), "Not a sound, only words renamed to look like one.\n");
    Write(files.filePath("Good.WAV"), TinyWave());
    Write(runtime.filePath("client.conf"), "autospawn = no\n");

    QProcessEnvironment env;
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("PULSE_RUNTIME_PATH", runtime.path());
    env.insert("PULSE_CLIENTCONFIG", runtime.filePath("client.conf"));
    env.insert("PULSE_SERVER", "\x01");
    ChildProcess child(files.path().toUtf8(), env);
    ASSERT_TRUE(child.start());
    if (!child.finish(10000)) FAIL() << "the sound service blocked";
    EXPECT_EQ(child.exitCode(), 0) << child.transcript();

    QStringList said = QString::fromUtf8(child.err()).split('\n', Qt::SkipEmptyParts);
    said.sort();
    QStringList expected = {
        "dunivo: no audio output; the game is silent",
        "dunivo: cannot play " + files.filePath("Missing.WAV") + ": there is no such file",
        "dunivo: cannot play " + files.filePath("Empty.WAV") + ": the file is empty",
        "dunivo: cannot play " + files.filePath("Text.WAV") + ": it is not a WAV file",
    };
    expected.sort();
    EXPECT_EQ(said, expected);
}

}  // namespace
}  // namespace dunivo::test
