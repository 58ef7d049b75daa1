// SPDX-License-Identifier: GPL-3.0-or-later
// The sound server goes away in the middle of a game and comes back, again and again, as a
// desktop's server does when it is updated or restarted: the game's sounds come back with it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "child_process.h"
#include "monitor_recorder.h"
#include "private_sound_server.h"
#include "sound/deferred_sound.h"
#include "sound/sound.h"
#include "sound_waves.h"

namespace dunivo::test {
namespace {

using tools::Clock;
using tools::Ms;
using tools::Recorder;

// On a quiet machine each takes milliseconds; these bounds are for one loaded to its last core.
constexpr int kHeardMs = 5000;

// How often the server goes away and comes back.
constexpr int kReturns = 10;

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

// The child: each sound replaces the one still playing, and so does one that cannot be played,
// even before the server has answered the play it replaces.
void Replace(const QString& folder) {
    PrivateServer server(folder);
    ASSERT_TRUE(server.Start()) << "pulseaudio did not start (scripts/setup.sh installs it)";
    ui::PulseSound sound;
    sound.Warm();
    const std::unique_ptr<Recorder> listening = server.Listen();
    ASSERT_TRUE(listening);
    Recorder& recorder = *listening;
    const std::string longTone = (folder + "/Long.WAV").toStdString();
    const std::string shortTone = (folder + "/Short.WAV").toStdString();
    for (const char* next : {"Short.WAV", "Missing.WAV"}) {
        recorder.arm();
        sound.Play(longTone);
        ASSERT_TRUE(WaitFor([&] { return recorder.heard(); }, kHeardMs));
        sound.Play((folder + "/" + next).toStdString());
        // The long tone has seconds to go; what replaced it is over in a fraction of one.
        EXPECT_TRUE(WaitFor([&] { return recorder.quietMs() > 300; }, 1500)) << "still sounding after " << next;
    }

    // Replaced before the server has answered its play: the stopped server answers both at once.
    recorder.arm();
    server.Signal(SIGSTOP);
    sound.Play(longTone);
    sound.Play(shortTone);
    server.Signal(SIGCONT);
    ASSERT_TRUE(WaitFor([&] { return recorder.heard(); }, kHeardMs));
    EXPECT_TRUE(WaitFor([&] { return recorder.quietMs() > 300; }, 1500)) << "still sounding after an early replace";

    // The server dies with a play unanswered: after its return nothing waits for that answer,
    // and the second sound plays as long as the first.
    server.Signal(SIGSTOP);
    sound.Play(longTone);
    server.Stop(SIGKILL);
    ASSERT_TRUE(server.Start()) << "pulseaudio did not start again";
    const std::unique_ptr<Recorder> again = server.Listen();
    ASSERT_TRUE(again);
    for (const std::string& tone : {shortTone, longTone}) {
        again->arm();
        sound.Play(tone);
        ASSERT_TRUE(WaitFor([&] { return again->heard(); }, kHeardMs));
        WaitFor([&] { return again->quietMs() > 300; }, 600);
    }
    EXPECT_LT(again->quietMs(), 300) << "the long tone was stopped on its arrival";
}

TEST(SoundServer, ANewSoundStopsTheOneStillPlayingAndSoDoesOneThatCannotPlay) {
    InChild(Replace, {{"Long.WAV", ToneWave(4, 12000)}, {"Short.WAV", ToneWave(0.2, 12000)}});
}

// What the child says on standard error goes to `path`, where the child itself can wait
// for what the loop's thread says.
void SayInto(const QString& path) {
    const int file = ::open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    ::dup2(file, 2);
    ::close(file);
}

bool Said(const QString& path, const QString& line) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && QString::fromUtf8(file.readAll()).split('\n').contains(line);
}

// The clips whose names the cache must tell apart: each differs from the first in one thing.
const char* const kUnlike[] = {"stereo", "bytes", "odd", "higher", "first"};

// The child: sounds alike and unlike into the cache, then the server's two refusals and the
// client library's.
void Names(const QString& folder) {
    const QString said = folder + "/said.txt";
    SayInto(said);
    PrivateServer server(folder);
    ASSERT_TRUE(server.Start()) << "pulseaudio did not start (scripts/setup.sh installs it)";
    ui::PulseSound sound;
    const std::string base = (folder + "/base/FireR.WAV").toStdString();
    sound.Play(base);
    sound.Play((folder + "/again/FireR.WAV").toStdString());
    sound.Play((folder + "/dots/FireR.x.WAV").toStdString());
    for (const char* unlike : kUnlike) sound.Play((folder + "/" + unlike + "/FireR.WAV").toStdString());
    ASSERT_TRUE(QDir::setCurrent(folder + "/base"));
    sound.Play("FireR.WAV");
    WaitFor([&] { return server.Samples().size() == 1 + std::size(kUnlike); }, kHeardMs);
    const QStringList names = server.Samples();
    for (const QString& name : names) std::printf("in the cache: %s\n", qPrintable(name));
    std::fflush(stdout);

    // Someone empties the cache: the game's next sound is refused by name.
    for (const QString& name : names) ASSERT_TRUE(server.Pactl({"remove-sample", name}));
    sound.Play(base);
    EXPECT_TRUE(WaitFor([&] { return Said(said, "dunivo: the audio server does not play the sounds: No such entity"); },
                        kHeardMs));
    // The cache takes no sample over 16 MiB.
    sound.Play((folder + "/Big.WAV").toStdString());
    EXPECT_TRUE(
        WaitFor([&] { return Said(said, "dunivo: the audio server does not take the sounds: Too large"); }, kHeardMs));
    // Nor does the client library a sound of seven channels, which it has no layout for.
    sound.Play((folder + "/Seven.WAV").toStdString());
    sound.Play((folder + "/Seven.WAV").toStdString());
}

TEST(SoundServer, EachSoundHasACacheNameOfItsOwnAndTheServersRefusalsAreSaidOnce) {
    const QByteArray role = ChildRole();
    if (!role.isEmpty()) {
        Names(QString::fromUtf8(role));
        return;
    }
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QByteArray frames;
    for (int i = 0; i < 400; ++i) frames += static_cast<char>(i * 7);
    QByteArray first = frames;
    first[0] = static_cast<char>(first[0] ^ 1);
    const QByteArray base = Riff(Chunk("fmt ", Format(1, 1, 12000, 16)) + Chunk("data", frames));
    const std::pair<const char*, QByteArray> files[] = {
        {"base/FireR.WAV", base},
        {"again/FireR.WAV", base},
        {"dots/FireR.x.WAV", base},
        {"stereo/FireR.WAV", Riff(Chunk("fmt ", Format(1, 2, 12000, 16)) + Chunk("data", frames))},
        {"bytes/FireR.WAV", Riff(Chunk("fmt ", Format(1, 1, 12000, 8)) + Chunk("data", frames))},
        {"odd/FireR.WAV", Riff(Chunk("fmt ", Format(1, 1, 12001, 16)) + Chunk("data", frames))},
        {"higher/FireR.WAV", Riff(Chunk("fmt ", Format(1, 1, 12000 + 256, 16)) + Chunk("data", frames))},
        {"first/FireR.WAV", Riff(Chunk("fmt ", Format(1, 1, 12000, 16)) + Chunk("data", first))},
        {"Big.WAV",
         Riff(Chunk("fmt ", Format(1, 1, 22050, 16)) + Chunk("data", QByteArray(16 * 1024 * 1024 + 2, '\0')))},
        {"Seven.WAV", Riff(Chunk("fmt ", Format(1, 7, 12000, 16)) + Chunk("data", frames.left(7 * 2 * 20)))},
    };
    for (const auto& [name, content] : files) {
        ASSERT_TRUE(QDir(folder.path()).mkpath(QFileInfo(folder.filePath(name)).path()));
        ASSERT_TRUE(WriteFile(folder.filePath(name), content));
    }
    ChildProcess child(folder.path().toUtf8(), ClientOf(folder));
    ASSERT_TRUE(child.start());
    ASSERT_TRUE(child.finish(60000)) << "the child hung\n" << child.transcript();
    ASSERT_TRUE(child.exitedWithZero()) << child.transcript();

    // The same sound under one name wherever it lies and however it is named; each other sound
    // under one of its own, all named after the file.
    QStringList names;
    for (const QString& line : QString::fromUtf8(child.out()).split('\n'))
        if (line.startsWith("in the cache: ")) names << line.mid(14);
    EXPECT_EQ(names.size(), 1 + std::size(kUnlike)) << child.transcript();
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size()) << child.transcript();
    const QRegularExpression form("^dunivo-FireR-[0-9a-f]{16}$");
    for (const QString& name : names) EXPECT_TRUE(form.match(name).hasMatch()) << qPrintable(name);

    QFile said(folder.filePath("said.txt"));
    ASSERT_TRUE(said.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(said.readAll()).split('\n', Qt::SkipEmptyParts),
              QStringList({"dunivo: the audio server does not play the sounds: No such entity",
                           "dunivo: the audio server does not take the sounds: Too large",
                           "dunivo: the audio server does not take the sounds: Invalid argument"}));
}

// What the process holds of the sound service: open files and the shared memory of its pools.
std::pair<int, int> Held() {
    const int files = static_cast<int>(QDir("/proc/self/fd").entryList(QDir::NoDotAndDotDot | QDir::System).size());
    QFile maps("/proc/self/maps");
    if (!maps.open(QIODevice::ReadOnly)) return {files, -1};
    const QString mapped = QString::fromUtf8(maps.readAll());
    return {files, static_cast<int>(mapped.count("pulse-shm") + mapped.count("memfd:pulseaudio"))};
}

// The child: services made and ended, one of them while the server does not answer.
void Ending(const QString& folder) {
    PrivateServer server(folder);
    ASSERT_TRUE(server.Start()) << "pulseaudio did not start (scripts/setup.sh installs it)";
    {
        // The game's own way in: the module, once loaded, connects before any sound.
        ui::DeferredSound deferred;
        deferred.Warm();
        ASSERT_TRUE(WaitFor([&] { return server.GameClients() == 1; }, kHeardMs)) << "the module did not connect";
    }
    ASSERT_TRUE(WaitFor([&] { return server.GameClients() == 0; }, kHeardMs)) << "the module's service stayed";
    {
        // Sounds asked for while the connection is being made wait for it rather than make more:
        // the stopped server takes the connections it was offered once they have been asked for.
        const QList<int> asking = server.Clients("pactl");
        ASSERT_EQ(asking.size(), 1);
        server.Signal(SIGSTOP);
        ui::PulseSound sound;
        sound.Warm();
        for (int shot = 0; shot < 2; ++shot) sound.Play((folder + "/Tone.WAV").toStdString());
        server.Signal(SIGCONT);
        ASSERT_TRUE(WaitFor([&] { return server.GameClients() == 1; }, kHeardMs));
        EXPECT_EQ(server.Clients("Dunivo"), QList<int>{asking.front() + 1}) << "connected more than once";
    }
    ASSERT_TRUE(WaitFor([&] { return server.GameClients() == 0; }, kHeardMs));
    std::pair<int, int> before;
    for (int round = 0; round < 3; ++round) {
        {
            ui::PulseSound sound;
            sound.Warm();
            ASSERT_TRUE(WaitFor([&] { return server.GameClients() == 1; }, kHeardMs)) << "Warm() did not connect";
            const std::string tone = (folder + "/Tone.WAV").toStdString();
            const QStringList playing = server.Playing();
            sound.Play(tone);
            ASSERT_TRUE(WaitFor([&] { return server.Playing() != playing; }, kHeardMs)) << "the tone never started";
            // Played as a game's sound, which a desktop may treat apart from music or calls.
            EXPECT_TRUE(server.Query({"list", "sink-inputs"}).value_or("").contains("media.role = \"game\""));
            sound.Play(tone);
            // A new sound is sent and a play asked for while the server is stopped: they are
            // still unanswered when the service ends.
            server.Signal(SIGSTOP);
            sound.Play((folder + QString("/Round%1.WAV").arg(round)).toStdString());
            sound.Play(tone);
        }
        server.Signal(SIGCONT);
        EXPECT_TRUE(WaitFor([&] { return server.GameClients() == 0; }, kHeardMs)) << "still connected after " << round;
        // The first round leaves what the client library keeps for the process.
        if (round == 0) before = Held();
    }
    EXPECT_EQ(Held(), before);
}

TEST(SoundServer, AnEndedServiceLeavesNothingBehindOnTheServerOrInTheProcess) {
    std::vector<std::pair<QString, QByteArray>> files = {{"Tone.WAV", ToneWave(4, 12000)}};
    for (int round = 0; round < 3; ++round)
        files.emplace_back(QString("Round%1.WAV").arg(round), ToneWave(0.1 * (round + 1), 12000));
    InChild(Ending, files);
}

// The time the sound service reads, set by the test; any start will do. It counts the reads:
// the sound thread reads the time only when an answer of the server has it decide on a
// sound, so a read once a stopped server goes on says that the service has acted on it.
class SetTime {
public:
    static constexpr Clock::time_point kStart{std::chrono::hours(1)};

    ui::PulseSound::Now now() {
        return [this] {
            ++reads_;
            return at_.load();
        };
    }
    void set(Clock::duration sinceStart) { at_ = kStart + sinceStart; }
    int reads() const { return reads_; }

private:
    std::atomic<Clock::time_point> at_{kStart};
    std::atomic<int> reads_{0};
};

// The steady clock's smallest step: a limit and the next moment after it.
constexpr Clock::duration kTick{1};
using std::chrono::seconds;

// The child: a sound asked for while the server was being reached is played when the server
// answers up to a second after the ask, and dropped when it answers later.
void Late(const QString& folder) {
    PrivateServer server(folder);
    ASSERT_TRUE(server.Start()) << "pulseaudio did not start (scripts/setup.sh installs it)";
    const std::string tone = (folder + "/Tone.WAV").toStdString();
    // The dropped one first, so that nothing plays on when it is judged.
    const std::pair<Clock::duration, bool> answers[] = {{seconds(1) + kTick, false}, {seconds(1), true}};
    for (const auto& [late, played] : answers) {
        SetTime time;
        ui::PulseSound sound(time.now());
        server.Signal(SIGSTOP);
        sound.Play(tone);
        const int reads = time.reads();
        time.set(late);
        server.Signal(SIGCONT);
        if (played) {
            EXPECT_TRUE(WaitFor([&] { return !server.Playing().isEmpty(); }, kHeardMs))
                << "not played " << late.count() << " ns after the ask";
        } else {
            ASSERT_TRUE(WaitFor([&] { return time.reads() > reads; }, kHeardMs)) << "the server never answered";
            EXPECT_EQ(server.Playing(), QStringList()) << "played " << late.count() << " ns after the ask";
        }
    }
}

TEST(SoundServer, ASoundAskedForWhileTheServerWasBeingReachedIsPlayedUpToASecondAfterTheAsk) {
    InChild(Late, {{"Tone.WAV", ToneWave(4, 12000)}});
}

// The child: a connection the server has not taken three seconds after it was asked for is
// given up, and the next sound connects anew.
void Patience(const QString& folder) {
    PrivateServer server(folder);
    ASSERT_TRUE(server.Start()) << "pulseaudio did not start (scripts/setup.sh installs it)";
    const std::string tone = (folder + "/Tone.WAV").toStdString();
    const std::pair<Clock::duration, int> waits[] = {{seconds(3), 1}, {seconds(3) + kTick, 2}};
    for (const auto& [waited, connections] : waits) {
        // The server numbers its clients in the order they connect, this query's own the last,
        // and it takes the connections the stopped server was offered in their order.
        const QList<int> asking = server.Clients("pactl");
        ASSERT_EQ(asking.size(), 1);
        server.Signal(SIGSTOP);
        {
            SetTime time;
            ui::PulseSound sound(time.now());
            sound.Warm();
            time.set(waited);
            sound.Play(tone);
            server.Signal(SIGCONT);
            const QList<int> last{asking.front() + connections};
            EXPECT_TRUE(WaitFor([&] { return server.Clients("Dunivo") == last; }, kHeardMs))
                << "not " << connections << " connections with a sound " << waited.count() << " ns after the first";
        }
        ASSERT_TRUE(WaitFor([&] { return server.GameClients() == 0; }, kHeardMs));
    }
}

TEST(SoundServer, AConnectionTheServerHasNotTakenInThreeSecondsIsMadeAnewByTheNextSound) {
    InChild(Patience, {{"Tone.WAV", ToneWave(0.2, 12000)}});
}

// A tone long enough to play on while a test looks at it, in whole seconds so that its length
// is exact.
constexpr int kLongSeconds = 20;

// The child: a new sound stops the last while that plays, and leaves it alone once its length
// has passed, when its index may name another sound.
void Ends(const QString& folder) {
    PrivateServer server(folder);
    ASSERT_TRUE(server.Start()) << "pulseaudio did not start (scripts/setup.sh installs it)";
    const std::string longTone = (folder + "/Long.WAV").toStdString();
    const std::string next = (folder + "/Tone.WAV").toStdString();
    const std::pair<Clock::duration, bool> asks[] = {{seconds(kLongSeconds) - kTick, true},
                                                     {seconds(kLongSeconds), false}};
    for (const auto& [sinceStart, stopped] : asks) {
        // What an earlier round left playing is no concern of this one.
        const QStringList before = server.Playing();
        auto fresh = [&] {
            QStringList playing = server.Playing();
            for (const QString& index : before) playing.removeAll(index);
            return playing;
        };
        SetTime time;
        ui::PulseSound sound(time.now());
        sound.Play(longTone);
        ASSERT_TRUE(WaitFor([&] { return !fresh().isEmpty(); }, kHeardMs)) << "the long tone never started";
        // Now sent, it is played at once when asked for again, and the service reads the time
        // on the sound thread when the server says it has started.
        server.Signal(SIGSTOP);
        sound.Play(longTone);
        const int reads = time.reads();
        server.Signal(SIGCONT);
        ASSERT_TRUE(WaitFor([&] { return time.reads() > reads; }, kHeardMs)) << "the server never answered";
        const QStringList started = fresh();
        ASSERT_EQ(started.size(), 1) << "the first long tone plays on";

        time.set(sinceStart);
        sound.Play(next);
        // The next one is sent after any stop of the last, so it starts after that is done.
        ASSERT_TRUE(WaitFor(
            [&] {
                QStringList others = fresh();
                others.removeAll(started.front());
                return !others.isEmpty();
            },
            kHeardMs))
            << "the next sound never started";
        EXPECT_EQ(server.Playing().contains(started.front()), !stopped)
            << "asked for " << sinceStart.count() << " ns after the long tone started";
    }
}

TEST(SoundServer, ANewSoundStopsTheLastOnlyUntilItsLengthHasPassed) {
    InChild(Ends, {{"Long.WAV", ToneWave(kLongSeconds, 12000)}, {"Tone.WAV", ToneWave(4, 12000)}});
}

}  // namespace
}  // namespace dunivo::test
