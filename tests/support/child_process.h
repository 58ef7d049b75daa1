// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <functional>

namespace dunivo::test {

// A test that needs a process of its own (the end of the program, a store that reads its
// place once per process, what reaches standard error) starts itself again: the child runs
// the same test with DUNIVO_CHILD set to a role and plays that role instead.
inline QByteArray ChildRole() { return qgetenv("DUNIVO_CHILD"); }

class ChildProcess {
public:
    // `extra` comes on top of this process's environment; a value of "\x01" unsets it.
    explicit ChildProcess(const QByteArray& role, const QProcessEnvironment& extra = {}) {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        process_.setProgram(QCoreApplication::applicationFilePath());
        process_.setArguments({QString("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("DUNIVO_CHILD", QString::fromUtf8(role));
        for (const QString& name : extra.keys()) {
            if (extra.value(name) == "\x01")
                env.remove(name);
            else
                env.insert(name, extra.value(name));
        }
        process_.setProcessEnvironment(env);
    }

    // Another copy of the test program, run from where it lies.
    void setProgram(const QString& program) { process_.setProgram(program); }
    // Runs another copy of the test program, placed in `folder`: a hard link where it can be
    // (on the program's own disk), else a copy. False when neither can be made.
    bool runFrom(const QString& folder) {
        const QString self = QCoreApplication::applicationFilePath();
        const QString moved = QDir(folder).filePath(QFileInfo(self).fileName());
        if (::link(QFile::encodeName(self).constData(), QFile::encodeName(moved).constData()) != 0 &&
            !QFile::copy(self, moved))
            return false;
        process_.setProgram(moved);
        return true;
    }
    // Runs in the child between fork and exec (to drop privileges, say).
    void beforeExec(std::function<void()> modifier) { process_.setChildProcessModifier(std::move(modifier)); }
    void setWorkingDirectory(const QString& dir) { process_.setWorkingDirectory(dir); }

    bool start() {
        process_.start();
        return process_.waitForStarted(10000);
    }

    // Waits for a whole line on standard output; false when it does not come in time.
    bool waitForLine(const QByteArray& line, int timeoutMs) {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            while (process_.canReadLine()) {
                const QByteArray read = process_.readLine();
                out_ += read;
                if (read.trimmed() == line) return true;
            }
            const qint64 left = timeoutMs - clock.elapsed();
            if (left <= 0 || process_.state() == QProcess::NotRunning) return false;
            process_.waitForReadyRead(static_cast<int>(left));
        }
    }

    // Sends `bytes` to the child's standard input.
    void write(const QByteArray& bytes) {
        process_.write(bytes);
        process_.waitForBytesWritten(5000);
    }
    void closeInput() { process_.closeWriteChannel(); }

    // SIGTERM, as a session manager or `kill` sends it.
    void terminate() { process_.terminate(); }

    // Waits for the end; a child still running after `timeoutMs` is killed and counts as hung.
    bool finish(int timeoutMs) {
        const bool finished = process_.waitForFinished(timeoutMs);
        if (!finished) {
            process_.kill();
            process_.waitForFinished(5000);
        }
        out_ += process_.readAllStandardOutput();
        err_ += process_.readAllStandardError();
        return finished;
    }

    bool exitedWithZero() const { return process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0; }
    int exitCode() const { return process_.exitCode(); }
    const QByteArray& out() const { return out_; }
    const QByteArray& err() const { return err_; }
    // For a failure message: what the child printed.
    std::string transcript() const {
        return "exit " + std::to_string(process_.exitCode()) +
               (process_.exitStatus() == QProcess::CrashExit ? " (killed by a signal)" : "") + "\n--- stdout\n" +
               out_.toStdString() + "--- stderr\n" + err_.toStdString();
    }

private:
    QProcess process_;
    QByteArray out_;
    QByteArray err_;
};

}  // namespace dunivo::test
