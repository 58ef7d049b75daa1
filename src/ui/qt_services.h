#pragma once

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSoundEffect>
#include <QString>
#include <functional>
#include <memory>

#include "services.h"

class QWidget;

namespace dunivo::ui {

class QtClock : public Clock {
public:
    QtClock();
    double Monotonic() override;
    TimeOfDay Now() override;

private:
    QElapsedTimer elapsed_;
};

class QtRandom : public Random {
public:
    QtRandom();
    float Rnd() override;
    void Randomize() override;

private:
    QRandomGenerator generator_;
    QElapsedTimer sinceStart_;
};

// One sound at a time; a new one replaces the last.
class QtSound : public Sound {
public:
    void Play(const std::string& path) override;

private:
    std::unique_ptr<QSoundEffect> effect_;
};

// The per-user store: $XDG_CONFIG_HOME/<application>/<application>.conf, one group a section.
// A save that fails is reported once on standard error; the game goes on.
class QtSettingsStore : public SettingsStore {
public:
    std::string GetSetting(const std::string& application, const std::string& section, const std::string& key,
                           const std::string& fallback) override;
    void SaveSetting(const std::string& application, const std::string& section, const std::string& key,
                     const std::string& value) override;

private:
    bool saveFailureReported_ = false;
};

// Blocks in a nested event loop until the deadline: input, paints and other timers run,
// and no CPU is spent while nothing happens.
class QtEventPump : public EventPump {
public:
    QtEventPump(Clock& clock, std::function<void()> beforeWaiting, const bool& ending);
    void PumpUntil(double deadline) override;

private:
    Clock& clock_;
    std::function<void()> beforeWaiting_;
    const bool& ending_;
};

class QtMessageBoxes : public MessageBoxes {
public:
    explicit QtMessageBoxes(std::function<QWidget*()> owner) : owner_(std::move(owner)) {}
    void Show(const std::string& text, MessageStyle style, const std::string& title) override;

private:
    std::function<QWidget*()> owner_;
};

class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(std::function<QWidget*()> owner) : owner_(std::move(owner)) {}
    void ShowSetup(SetupDialog& dialog) override;

private:
    std::function<QWidget*()> owner_;
};

class QtProgram : public Program {
public:
    explicit QtProgram(std::function<void()> onEnd) : onEnd_(std::move(onEnd)) {}
    std::string Folder() override;
    int VersionMajor() override;
    int VersionMinor() override;
    void End() override;
    bool Ending() const { return ending_; }
    const bool& EndingFlag() const { return ending_; }

private:
    std::function<void()> onEnd_;
    bool ending_ = false;
};

// Message-box text with tab-separated columns as rich text whose columns line up; Qt's
// tab stops do not align them.
QString TabbedText(const std::string& text);

}  // namespace dunivo::ui
