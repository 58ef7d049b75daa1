// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "child_process.h"
#include "monitor_recorder.h"
#include "sound_waves.h"

namespace dunivo::test {

// Bounds for a machine loaded to its last core; on a quiet one each takes milliseconds.
constexpr int kServerStartMs = 20000;

inline bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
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
        // The server ends with the process that started it, even one that crashed while the
        // server was stopped, so that no test leaves one behind.
        process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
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
    // Sends `signal` to the server and, unlike Stop, leaves it to the test what follows.
    void Signal(int signal) { ::kill(static_cast<pid_t>(process_.processId()), signal); }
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
    std::unique_ptr<tools::Recorder> Listen() {
        auto recorder = std::make_unique<tools::Recorder>("churn");
        EXPECT_TRUE(recorder->started()) << "cannot start parec";
        const bool streaming = recorder->started() && Pactl({"suspend-sink", "churn", "1"}) &&
                               Pactl({"suspend-sink", "churn", "0"}) &&
                               WaitFor([&] { return recorder->streaming(); }, kServerStartMs);
        EXPECT_TRUE(streaming) << "the recorder hears nothing";
        return streaming ? std::move(recorder) : nullptr;
    }

    bool Pactl(const QStringList& args) { return Query(args).has_value(); }
    // What pactl prints, or nothing when it fails.
    std::optional<QString> Query(const QStringList& args) {
        QProcess pactl;
        pactl.setStandardErrorFile(QProcess::nullDevice());
        pactl.start("pactl", QStringList{"--server=unix:" + folder_ + "/native"} + args);
        if (!pactl.waitForFinished(kServerStartMs) || pactl.exitCode() != 0) return std::nullopt;
        return QString::fromUtf8(pactl.readAllStandardOutput());
    }
    // The names in the server's sample cache.
    QStringList Samples() {
        QStringList names;
        for (const QString& line : Query({"list", "samples", "short"}).value_or("").split('\n', Qt::SkipEmptyParts))
            names << line.section('\t', 1, 1);
        return names;
    }
    // The sounds the server plays, by index; a sound from the cache plays on once its client is gone.
    QStringList Playing() {
        QStringList indices;
        for (const QString& line : Query({"list", "sink-inputs", "short"}).value_or("").split('\n', Qt::SkipEmptyParts))
            indices << line.section('\t', 0, 0);
        return indices;
    }
    // The indices of the server's clients that are `application`'s; the server numbers them in
    // the order they connect.
    QList<int> Clients(const QString& application) {
        QList<int> indices;
        for (const QString& client : Query({"list", "clients"}).value_or("").split("Client #").mid(1))
            if (client.contains("application.name = \"" + application + "\""))
                indices << client.section('\n', 0, 0).toInt();
        return indices;
    }
    int GameClients() { return static_cast<int>(Clients("Dunivo").size()); }

private:
    QString folder_;
    QProcess process_;
};

// What the child needs to reach the private server in `folder`, and only that one.
inline QProcessEnvironment ClientOf(const QTemporaryDir& folder) {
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

// Plays `role` in a child of its own, on a new folder that holds `files`.
inline void InChild(void (*role)(const QString&), const std::vector<std::pair<QString, QByteArray>>& files) {
    const QByteArray child = ChildRole();
    if (!child.isEmpty()) {
        role(QString::fromUtf8(child));
        return;
    }
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const auto& [name, content] : files) ASSERT_TRUE(WriteFile(folder.filePath(name), content));
    ChildProcess process(folder.path().toUtf8(), ClientOf(folder));
    ASSERT_TRUE(process.start());
    ASSERT_TRUE(process.finish(60000)) << "the child hung\n" << process.transcript();
    EXPECT_TRUE(process.exitedWithZero()) << process.transcript();
}

}  // namespace dunivo::test
