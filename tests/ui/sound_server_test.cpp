// SPDX-License-Identifier: GPL-3.0-or-later
// The sound server goes away in the middle of a game and comes back, again and again, as a
// desktop's server does when it is updated or restarted: the game's sounds come back with it.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

#include "child_process.h"
#include "monitor_recorder.h"
#include "sound.h"
#include "sound_waves.h"

namespace dunivo::test {
namespace {

using tools::Clock;
using tools::Ms;
using tools::Recorder;

constexpr int kReturns = 10;
// Bounds for a machine loaded to its last core; on a quiet one each takes milliseconds.
constexpr int kServerStartMs = 20000;
constexpr int kHeardMs = 5000;

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (Clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A PulseAudio of the test's own on a null sink, in a folder of its own: it touches no
// audio of the machine's user, and it runs as root too (it is no system-wide server).
class PrivateServer {
public:
    explicit PrivateServer(const QString& folder) : folder_(folder) {
        QDir(folder).mkpath("home");
        QDir(folder).mkpath("run");
        QFile::setPermissions(folder + "/run",
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    ~PrivateServer() { Stop(SIGKILL); }
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    // Starts the server and waits until it takes clients.
    bool Start() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", folder_ + "/home");
        env.insert("XDG_RUNTIME_DIR", folder_ + "/run");
        env.remove("PULSE_SERVER");
        process_.setProcessEnvironment(env);
        process_.setStandardOutputFile(folder_ + "/server.log", QIODevice::Append);
        process_.setStandardErrorFile(folder_ + "/server.log", QIODevice::Append);
        process_.start("pulseaudio",
                       {"-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit", "--use-pid-file=no",
                        "--high-priority=no", "--realtime=no", "-L", "module-null-sink sink_name=churn", "-L",
                        "module-native-protocol-unix auth-anonymous=1 socket=" + folder_ + "/native"});
        if (!process_.waitForStarted(kServerStartMs)) return false;
        return WaitFor([this] { return process_.state() != QProcess::Running || Pactl({"info"}); }, kServerStartMs) &&
               process_.state() == QProcess::Running;
    }
    void Stop(int signal) {
        if (process_.state() == QProcess::NotRunning) return;
        ::kill(static_cast<pid_t>(process_.processId()), signal);
        if (!process_.waitForFinished(kServerStartMs)) {
            process_.kill();
            process_.waitForFinished(kServerStartMs);
        }
    }
    // A recorder of the sink's monitor that is streaming. The null sink renders two seconds
    // ahead until a listener asks for less, and finishes the block it began first: suspended
    // and resumed, it starts the next one at the listener's pace.
    std::unique_ptr<Recorder> Listen() {
        auto recorder = std::make_unique<Recorder>("churn");
        EXPECT_TRUE(recorder->started()) << "cannot start parec";
        const bool streaming = recorder->started() && Pactl({"suspend-sink", "churn", "1"}) &&
                               Pactl({"suspend-sink", "churn", "0"}) &&
                               WaitFor([&] { return recorder->streaming(); }, kServerStartMs);
        EXPECT_TRUE(streaming) << "the recorder hears nothing";
        return streaming ? std::move(recorder) : nullptr;
    }

private:
    bool Pactl(const QStringList& args) {
        QProcess pactl;
        pactl.setStandardOutputFile(QProcess::nullDevice());
        pactl.setStandardErrorFile(QProcess::nullDevice());
        pactl.start("pactl", QStringList{"--server=unix:" + folder_ + "/native"} + args);
        return pactl.waitForFinished(kServerStartMs) && pactl.exitCode() == 0;
    }

    QString folder_;
    QProcess process_;
};

// The child: the game's sound service before, between and after the server's lives.
void Churn(const QString& folder) {
    const std::string tone = (folder + "/Tone.WAV").toStdString();
    PrivateServer server(folder);
    ui::PulseSound sound;
    // A silent start: no server yet, and a sound asked for then is no harm.
    sound.Warm();
    sound.Play(tone);
    ASSERT_TRUE(server.Start()) << "pulseaudio did not start (scripts/setup.sh installs it)";

    for (int life = 0; life < kReturns; ++life) {
        const std::unique_ptr<Recorder> listening = server.Listen();
        ASSERT_TRUE(listening);
        Recorder& recorder = *listening;

        // The first sound after the server's return connects anew and is heard.
        recorder.arm();
        const auto asked = Clock::now();
        sound.Play(tone);
        ASSERT_TRUE(WaitFor([&] { return recorder.heard(); }, kHeardMs)) << "no sound after return " << life;
        std::printf("after return %d: heard %.1f ms after the play\n", life, Ms(recorder.heardAt() - asked));
        WaitFor([&] { return recorder.quietMs() > 100; }, kHeardMs);

        // A shot of the flight, and the server dies while it sounds, killed or stopped.
        recorder.arm();
        sound.Play(tone);
        ASSERT_TRUE(WaitFor([&] { return recorder.heard(); }, kHeardMs)) << "no second sound in life " << life;
        server.Stop(life % 2 == 0 ? SIGKILL : SIGTERM);

        // The game plays on: sounds without a server return at once.
        for (int shot = 0; shot < 3; ++shot) {
            const auto start = Clock::now();
            sound.Play(tone);
            EXPECT_LT(Ms(Clock::now() - start), 1000) << "a sound blocked the game without a server";
        }
        ASSERT_TRUE(server.Start()) << "pulseaudio did not start again";
    }
    std::fflush(stdout);
}

// The child: each sound replaces the one still playing, and so does one that cannot be played.
void Replace(const QString& folder) {
    PrivateServer server(folder);
    ASSERT_TRUE(server.Start()) << "pulseaudio did not start (scripts/setup.sh installs it)";
    ui::PulseSound sound;
    sound.Warm();
    const std::unique_ptr<Recorder> listening = server.Listen();
    ASSERT_TRUE(listening);
    Recorder& recorder = *listening;
    for (const char* next : {"Short.WAV", "Missing.WAV"}) {
        recorder.arm();
        sound.Play((folder + "/Long.WAV").toStdString());
        ASSERT_TRUE(WaitFor([&] { return recorder.heard(); }, kHeardMs));
        sound.Play((folder + "/" + next).toStdString());
        // The long tone has seconds to go; what replaced it is over in a fraction of one.
        EXPECT_TRUE(WaitFor([&] { return recorder.quietMs() > 300; }, 1500)) << "still sounding after " << next;
    }
}

// What the child needs to reach the private server in `folder`, and only that one.
QProcessEnvironment ClientOf(const QTemporaryDir& folder) {
    EXPECT_TRUE(WriteFile(folder.filePath("client.conf"), "autospawn = no\n"));
    EXPECT_TRUE(QDir(folder.path()).mkdir("client"));
    QFile::setPermissions(folder.filePath("client"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env;
    env.insert("XDG_RUNTIME_DIR", folder.filePath("client"));
    env.insert("PULSE_SERVER", "unix:" + folder.filePath("native"));
    env.insert("PULSE_CLIENTCONFIG", folder.filePath("client.conf"));
    env.insert("HOME", folder.path());
    return env;
}

TEST(SoundServer, SoundsComeBackWithEachReturnOfTheServerAndEachLossIsSaidOnce) {
    const QByteArray role = ChildRole();
    if (!role.isEmpty()) {
        Churn(QString::fromUtf8(role));
        return;
    }
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(WriteFile(folder.filePath("Tone.WAV"), ToneWave(0.4, 12000)));
    ChildProcess child(folder.path().toUtf8(), ClientOf(folder));
    ASSERT_TRUE(child.start());
    ASSERT_TRUE(child.finish(120000)) << "the churn hung\n" << child.transcript();
    ASSERT_TRUE(child.exitedWithZero()) << child.transcript();
    std::printf("%s", child.out().constData());

    QStringList expected = {"dunivo: no audio server; the game is silent until one starts"};
    for (int life = 0; life < kReturns; ++life)
        expected << "dunivo: the audio server is gone; the game is silent until it is back";
    EXPECT_EQ(QString::fromUtf8(child.err()).split('\n', Qt::SkipEmptyParts), expected) << child.transcript();
}

TEST(SoundServer, ANewSoundStopsTheOneStillPlayingAndSoDoesOneThatCannotPlay) {
    const QByteArray role = ChildRole();
    if (!role.isEmpty()) {
        Replace(QString::fromUtf8(role));
        return;
    }
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(WriteFile(folder.filePath("Long.WAV"), ToneWave(4, 12000)));
    ASSERT_TRUE(WriteFile(folder.filePath("Short.WAV"), ToneWave(0.2, 12000)));
    ChildProcess child(folder.path().toUtf8(), ClientOf(folder));
    ASSERT_TRUE(child.start());
    ASSERT_TRUE(child.finish(60000)) << "the child hung\n" << child.transcript();
    EXPECT_TRUE(child.exitedWithZero()) << child.transcript();
}

}  // namespace
}  // namespace dunivo::test
