// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "child_process.h"
#include "sound/deferred_sound.h"
#include "sound/sound.h"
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

// The sound module as built, with `name` in it given another name of the same length: the
// loader then finds neither the old name nor the new.
QByteArray ModuleRenaming(const QByteArray& name, const QByteArray& to) {
    QFile built(QCoreApplication::applicationDirPath() + "/dunivo-sound.so");
    if (!built.open(QIODevice::ReadOnly)) return {};
    QByteArray module = built.readAll();
    EXPECT_TRUE(module.contains(name + '\0')) << name.toStdString();
    return module.replace(name + '\0', to + '\0');
}

// A module that is there and does not load is named with the loader's reason, wherever it
// lies; only when there is none are all the places tried named. Either is said once, and the
// game plays on, silent, with nothing of a module left in it.
TEST(DeferredSound, AModuleThatDoesNotLoadIsSaidOnceWithItsFileAndTheLoadersReason) {
    if (ChildRole() == "module") {
        ui::DeferredSound sound;
        sound.Warm();
        sound.Warm();
        sound.Play("Missing.WAV");
        QFile maps("/proc/self/maps");
        ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
        for (const QByteArray& mapping : maps.readAll().split('\n'))
            if (mapping.endsWith("/dunivo-sound.so")) std::printf("mapped %s\n", mapping.constData());
        return;
    }
    const QString beside = "bin";
    const QString installed = QDir::cleanPath("bin/" DUNIVO_MODULES_FROM_BIN);
    const QString noFile = "cannot open shared object file: No such file or directory";
    const struct {
        const char* what;
        QString folder;
        QByteArray module;
        QString reason;
    } cases[] = {
        {"garbage", beside, QByteArray(200, 'x'), "invalid ELF header"},
        {"empty", installed, "", "file too short"},
        {"no entry point", beside, ModuleRenaming("dunivo_create_sound", "dunivo_create_sounx"),
         "undefined symbol: dunivo_create_sound"},
        {"a missing library", installed, ModuleRenaming("libpulse.so.0", "libpulsx.so.0"), "libpulsx.so.0: " + noFile},
        {"none anywhere", {}, {}, {}},
    };
    for (const auto& [what, folder, module, reason] : cases) {
        SCOPED_TRACE(what);
        // The program runs from a folder of its own, on its own disk for a hard link.
        QTemporaryDir tree(QCoreApplication::applicationDirPath() + "/program-XXXXXX");
        QTemporaryDir runtime;
        ASSERT_TRUE(tree.isValid() && runtime.isValid());
        const QDir root(QDir(tree.path()).canonicalPath());
        ASSERT_TRUE(root.mkpath(beside) && root.mkpath(installed));
        const QString file = root.filePath(folder + "/dunivo-sound.so");
        const QString expected = folder.isEmpty() ? root.filePath(beside + "/dunivo-sound.so: " + noFile) + "; " +
                                                        root.filePath(installed + "/dunivo-sound.so: " + noFile)
                                                  : file + ": " + reason;
        if (!folder.isEmpty()) {
            ASSERT_TRUE(WriteFile(file, module));
        }

        ChildProcess child("module", NoAudioServer(runtime));
        ASSERT_TRUE(child.runFrom(root.filePath(beside)));
        ASSERT_TRUE(child.start());
        ASSERT_TRUE(child.finish(10000)) << "the sound blocked";
        EXPECT_EQ(child.exitCode(), 0) << child.transcript();
        EXPECT_EQ(child.err().toStdString(),
                  ("dunivo: no sound, the game is silent: " + expected + "\n").toStdString());
        EXPECT_FALSE(child.out().contains("mapped ")) << child.transcript();
    }
}

// Runs the current test again in a child that sees no audio server, its folder holding a
// short tone as Good.WAV; what the child said on standard error, once it ended with 0.
std::optional<QString> ErrOfChildWithATone() {
    QTemporaryDir files;
    QTemporaryDir runtime;
    if (!files.isValid() || !runtime.isValid() || !WriteFile(files.filePath("Good.WAV"), ToneWave(0.1, 0))) {
        ADD_FAILURE() << "no temporary folder";
        return std::nullopt;
    }
    ChildProcess child(files.path().toUtf8(), NoAudioServer(runtime));
    if (!child.start() || !child.finish(10000)) {
        ADD_FAILURE() << "the sound service blocked, or the child never started\n" << child.transcript();
        return std::nullopt;
    }
    EXPECT_EQ(child.exitCode(), 0) << child.transcript();
    return QString::fromUtf8(child.err());
}

// Every descriptor of the process is taken, so the loop's thread, which needs a wake-up pipe,
// cannot be made: the game is silent, says so once, and its sounds return at once.
TEST(SoundFaults, WithoutASoundThreadTheGameIsSilentAndSaysSoOnce) {
    const QByteArray folder = ChildRole();
    if (!folder.isEmpty()) {
        const std::string good = folder.toStdString() + "/Good.WAV";
        {
            // A service made and ended first, while descriptors are free, finds no server; its
            // calls also let the undefined-behaviour checker learn the class while it can still
            // open a pipe.
            ui::PulseSound first;
            first.Play(good);
        }
        rlimit limit{};
        ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
        const rlimit fewer{std::min<rlim_t>(limit.rlim_cur, 256), limit.rlim_max};
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &fewer), 0);
        std::vector<int> taken;
        for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;) taken.push_back(fd);
        for (int service = 0; service < 2; ++service) {
            ui::PulseSound sound;
            sound.Warm();
            sound.Play(good);
        }
        for (int fd : taken) ::close(fd);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
        return;
    }

    const std::optional<QString> err = ErrOfChildWithATone();
    ASSERT_TRUE(err);
    // The client library says why in its own words; the game's lines are these.
    QStringList said = err->split('\n').filter(QRegularExpression("^dunivo: "));
    said.sort();
    EXPECT_EQ(said, QStringList({"dunivo: no audio server; the game is silent until one starts",
                                 "dunivo: no sound thread; the game is silent"}))
        << err->toStdString();
}

// In a copy of a process that has used the client library, the library makes no connection
// at all (it refuses to work after a fork): the game stays silent, says so once and goes on.
TEST(SoundFaults, InAForkedCopyTheLibraryRefusesAndTheGameGoesOn) {
    const QByteArray folder = ChildRole();
    if (!folder.isEmpty()) {
        const std::string good = folder.toStdString() + "/Good.WAV";
        {
            ui::PulseSound first;
            first.Warm();
        }
        const pid_t copy = ::fork();
        if (copy == 0) {
            ui::PulseSound sound;
            sound.Warm();
            sound.Play(good);
            sound.Play(good);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(copy, &status, 0), copy);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        return;
    }

    const std::optional<QString> err = ErrOfChildWithATone();
    ASSERT_TRUE(err);
    // The first line is the forking process's own, from before the fork.
    EXPECT_EQ(err->split('\n', Qt::SkipEmptyParts),
              QStringList({"dunivo: no audio server; the game is silent until one starts",
                           "dunivo: the audio client library makes no connection; the game is silent"}));
}

}  // namespace
}  // namespace dunivo::test
