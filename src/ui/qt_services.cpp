/*
 * Puts the game's services on top of Qt: time, random numbers, sound, settings, waiting, dialogs
 * and the end of the program. The waits, the message boxes and the setup window each run a nested
 * event loop, so timers and input are still handled inside them and game code can be entered again
 * before the call returns. QtProgram::End raises a flag before it makes those loops return, and
 * the pump checks the flag it was given by reference before it starts a wait.
 */
#include "qt_services.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QMessageBox>
#include <QSettings>
#include <QTime>
#include <QTimer>
#include <QUrl>
#include <cmath>
#include <cstdio>

#include "setup_dialog_window.h"

#ifndef DUNIVO_VERSION_MAJOR
#error "the build defines DUNIVO_VERSION_MAJOR and DUNIVO_VERSION_MINOR"
#endif

namespace dunivo::ui {

QtClock::QtClock() { elapsed_.start(); }

// Seconds since construction: 1,500,000,000 ns gives 1.5. Changes to the wall clock do not move
// it.
double QtClock::Monotonic() { return static_cast<double>(elapsed_.nsecsElapsed()) / 1e9; }

TimeOfDay QtClock::Now() {
    const QTime now = QTime::currentTime();
    return {now.hour(), now.minute(), now.second()};
}

// The timer has to run before the first Randomize, which mixes its reading into the seed.
QtRandom::QtRandom() {
    sinceStart_.start();
    Randomize();
}

float QtRandom::Rnd() {
    // 24 random bits fill a float's mantissa exactly, so 1.0 can never come out.
    constexpr std::uint32_t kSteps = 1u << 24;
    // bounded() stays below kSteps, so the largest result is 16777215 / 16777216, and that
    // division is exact in a float.
    return static_cast<float>(generator_.bounded(kSteps)) / static_cast<float>(kSteps);
}

void QtRandom::Randomize() {
    // The wall clock alone would give the same seed to re-seeds in quick succession.
    const auto seed = static_cast<quint64>(QDateTime::currentMSecsSinceEpoch()) * 1000003u ^
                      static_cast<quint64>(sinceStart_.nsecsElapsed());
    // Folds the upper half into the lower, so that the cut to 32 bits does not simply drop the
    // high bits.
    generator_.seed(static_cast<quint32>(seed ^ (seed >> 32)));
}

void QtSound::Play(const std::string& path) {
    if (!effect_) effect_ = std::make_unique<QSoundEffect>();
    effect_->stop();
    // Reloading before each play keeps replays audible: an effect played over and over
    // goes silent after a few plays otherwise.
    effect_->setSource(QUrl());
    // Setting the source it already has would change nothing; the empty one before it forces the
    // reload.
    effect_->setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
    effect_->play();
}

std::string QtSettingsStore::GetSetting(const std::string& application, const std::string& section,
                                        const std::string& key, const std::string& fallback) {
    const QString app = QString::fromStdString(application);
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, app, app);
    settings.beginGroup(QString::fromStdString(section));
    const QVariant value = settings.value(QString::fromStdString(key));
    // Only a missing key gives the fallback; a key stored with an empty text returns that empty
    // text.
    if (!value.isValid()) return fallback;
    return value.toString().toStdString();
}

void QtSettingsStore::SaveSetting(const std::string& application, const std::string& section,
                                  const std::string& key, const std::string& value) {
    const QString app = QString::fromStdString(application);
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, app, app);
    settings.beginGroup(QString::fromStdString(section));
    settings.setValue(QString::fromStdString(key), QString::fromStdString(value));
    settings.endGroup();
    // The file is replaced atomically; a failure leaves the old one whole.
    settings.sync();
    // The status is known only after sync() has tried to write. The flag lasts as long as this
    // object, so later failures stay quiet.
    if (settings.status() != QSettings::NoError && !saveFailureReported_) {
        saveFailureReported_ = true;
        std::fprintf(stderr, "dunivo: cannot save the settings to %s\n", qPrintable(settings.fileName()));
    }
}

QtEventPump::QtEventPump(Clock& clock, std::function<void()> beforeWaiting, const bool& ending)
    : clock_(clock), beforeWaiting_(std::move(beforeWaiting)), ending_(ending) {}

void QtEventPump::PumpUntil(double deadline) {
    if (ending_) return;
    if (beforeWaiting_) beforeWaiting_();
    // Measured after beforeWaiting_ has run, so the time it takes comes off the wait. `deadline`
    // is in seconds on the same clock.
    const double remaining = deadline - clock_.Monotonic();
    if (remaining <= 0) return;
    QEventLoop loop;
    // Rounded up: 0.0004 s left becomes 1 ms, where cutting it off would give 0 and wake the
    // caller before the deadline.
    QTimer::singleShot(static_cast<int>(std::ceil(remaining * 1000)), Qt::PreciseTimer, &loop,
                       &QEventLoop::quit);
    loop.exec();
}

QString TabbedText(const std::string& text) {
    const QStringList lines = QString::fromStdString(text).split('\n');
    QString html = "<table cellspacing=\"0\" cellpadding=\"0\">";
    for (const QString& line : lines) {
        // Only the first tab splits a line; any further ones stay in the second cell's text.
        const qsizetype tab = line.indexOf('\t');
        // Escaping comes first, or the ampersand of each "&nbsp;" would itself be escaped and show
        // as text. The hard spaces keep runs of blanks from collapsing.
        auto cell = [](const QString& s) { return s.toHtmlEscaped().replace(' ', "&nbsp;"); };
        // A line without a tab spans both columns, so a long sentence does not push the second
        // column aside. An empty line gets a hard space to keep its height.
        if (tab < 0)
            html += "<tr><td colspan=\"2\">" + (line.isEmpty() ? QString("&nbsp;") : cell(line)) + "</td></tr>";
        else
            html += "<tr><td>" + cell(line.left(tab)) + "</td><td style=\"padding-left:12px\">" +
                    cell(line.mid(tab + 1)) + "</td></tr>";
    }
    return html + "</table>";
}

void QtMessageBoxes::Show(const std::string& text, MessageStyle style, const std::string& title) {
    // The owner is asked for at each call, so the box belongs to whichever window is current then.
    QMessageBox box(owner_());
    box.setWindowTitle(QString::fromStdString(title));
    box.setIcon(style == MessageStyle::Information ? QMessageBox::Information : QMessageBox::NoIcon);
    box.setTextFormat(Qt::RichText);
    box.setText(TabbedText(text));
    box.setStandardButtons(QMessageBox::Ok);
    // A screen reader gets the plain lines, not the table markup.
    box.setAccessibleDescription(QString::fromStdString(text));
    box.exec();
}

void QtDialogs::ShowSetup(SetupDialog& dialog) {
    SetupDialogWindow window(dialog, owner_());
    window.exec();
}

std::string QtProgram::Folder() { return QCoreApplication::applicationDirPath().toStdString(); }

int QtProgram::VersionMajor() { return DUNIVO_VERSION_MAJOR; }

int QtProgram::VersionMinor() { return DUNIVO_VERSION_MINOR; }

void QtProgram::End() {
    if (ending_) return;
    // Set before the callback, so that a second End() from inside it returns at once.
    ending_ = true;
    if (onEnd_) onEnd_();
    // exit() rather than quit(): it makes every nested loop return and cannot be refused.
    QCoreApplication::exit(0);
}

}  // namespace dunivo::ui
