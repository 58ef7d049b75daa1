// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt_services.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QTime>
#include <QTimer>
#include <cmath>

#ifndef DUNIVO_VERSION_MAJOR
#error "the build defines DUNIVO_VERSION_MAJOR and DUNIVO_VERSION_MINOR"
#endif
#ifndef DUNIVO_SOUNDS_FROM_BIN
#error "the build defines DUNIVO_SOUNDS_FROM_BIN, the installed sounds' folder relative to the program's"
#endif

namespace dunivo::ui {

QtClock::QtClock() { elapsed_.start(); }

double QtClock::Monotonic() { return static_cast<double>(elapsed_.nsecsElapsed()) / 1e9; }

TimeOfDay QtClock::Now() {
    const QTime now = QTime::currentTime();
    return {now.hour(), now.minute(), now.second()};
}

float UnitDraw(QRandomGenerator& generator) {
    // 24 random bits fill a float's mantissa exactly, so 1.0 can never come out.
    constexpr std::uint32_t kSteps = 1u << 24;
    return static_cast<float>(generator.bounded(kSteps)) / static_cast<float>(kSteps);
}

QtRandom::QtRandom() {
    sinceStart_.start();
    Randomize();
}

float QtRandom::Rnd() { return UnitDraw(generator_); }

void QtRandom::Randomize() {
    // The wall clock alone would give the same seed to re-seeds in quick succession.
    const auto seed = static_cast<quint64>(QDateTime::currentMSecsSinceEpoch()) * 1000003u ^
                      static_cast<quint64>(sinceStart_.nsecsElapsed());
    generator_.seed(static_cast<quint32>(seed ^ (seed >> 32)));
}

QtEventPump::QtEventPump(Clock& clock, std::function<void()> wayBack, const bool& ending)
    : clock_(clock), wayBack_(std::move(wayBack)), ending_(ending) {}

void QtEventPump::PumpUntil(double deadline) {
    if (ending_) return;
    if (wayBack_) wayBack_();
    const double remaining = deadline - clock_.Monotonic();
    if (remaining <= 0) return;
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(std::ceil(remaining * 1000)), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

std::string QtProgram::Folder() {
    if (folder_.empty()) {
        // The build tree keeps the sounds next to the program; an installed game keeps them
        // in its data folder, found from where the program is, so a moved prefix still works.
        const QDir program(QCoreApplication::applicationDirPath());
        const QDir installed(QDir::cleanPath(program.filePath(QStringLiteral(DUNIVO_SOUNDS_FROM_BIN))));
        const bool besideProgram = !program.entryList({QStringLiteral("*.WAV")}, QDir::Files).isEmpty();
        folder_ = (besideProgram || !installed.exists() ? program : installed).path().toStdString();
    }
    return folder_;
}

int QtProgram::VersionMajor() { return DUNIVO_VERSION_MAJOR; }

int QtProgram::VersionMinor() { return DUNIVO_VERSION_MINOR; }

void QtProgram::End() {
    if (ending_) return;
    ending_ = true;
    if (onEnd_) onEnd_();
    // exit() rather than quit(): it makes every nested loop return and cannot be refused.
    QCoreApplication::exit(0);
}

}  // namespace dunivo::ui
