// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMessageBox>
#include <QObject>
#include <QProcessEnvironment>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app.h"
#include "window/setup_dialog_window.h"

// The whole game played in a child process up to a moment at which it is then ended, by a
// signal from the parent or by the user's own way to end: what the ending tests share.
namespace dunivo::test {

// An end that waits for something (a flight, a dialog, a wait running out) takes seconds; a
// prompt one takes a tenth of that, and up to a second and more on a machine loaded with
// other tests, so the bound leaves room for the load.
#ifdef __SANITIZE_ADDRESS__
constexpr int kPromptMs = 6000;  // the exit includes the leak check
#else
constexpr int kPromptMs = 3000;
#endif

// In an order of its own, so that any save, even of the same values, shows.
inline QByteArray HandWritten(int speed, int pong = 0, int next = 0) {
    return QString("[Settings]\nSpeed=%1\nPong=%2\nNext=%3\n").arg(speed).arg(pong).arg(next).toUtf8();
}

// A settings folder of its own with a file from an earlier run in it.
class OldSettings {
public:
    explicit OldSettings(const QByteArray& text) : text_(text) {
        QDir().mkpath(dir_.path() + "/Dunivo");
        QFile file(path());
        if (file.open(QIODevice::WriteOnly)) file.write(text);
    }
    QString home() const { return dir_.path(); }
    QString path() const { return dir_.path() + "/Dunivo/Dunivo.conf"; }
    QByteArray contents() const {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
    }
    const QByteArray& original() const { return text_; }

private:
    QTemporaryDir dir_;
    QByteArray text_;
};

inline QProcessEnvironment ConfigHome(const OldSettings& settings) {
    QProcessEnvironment env;
    env.insert("XDG_CONFIG_HOME", settings.home());
    return env;
}

inline void SayToParent(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

template <typename W>
W* VisibleTopLevel() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* w = dynamic_cast<W*>(widget); w != nullptr && w->isVisible()) return w;
    return nullptr;
}

// The moments an end may come at, a signal's or the user's. `arrange` runs as one entry of
// the event loop: it brings the game there and calls `ready` once it is inside.
struct Moment {
    const char* role;
    int speed;    // of the settings file the child starts with
    bool frozen;  // nothing may change on the field while the game is there
    std::function<void(ui::App&, const std::function<void()>& ready)> arrange;
};

// `ready` inside the wait or modal loop that `entry` goes into.
inline void ReadyInside(ui::App& app, const std::function<void()>& ready, const std::function<void(Game&)>& entry) {
    QTimer::singleShot(0, &app.window(), ready);
    app.window().enter([&] { entry(app.game()); });
}

inline const std::vector<Moment>& Moments() {
    static const std::vector<Moment> moments{
        {"flight", 150, false,
         [](ui::App& s, const std::function<void()>& ready) {
             s.window().enter([&] { s.game().Form_KeyDown(vk::Space, 0); });
             ready();  // the flight timer ticks on in the event loop
         }},
        {"explosion", 10, true,
         [](ui::App& s, const std::function<void()>& ready) {
             ReadyInside(s, ready, [](Game& g) { g.KillTank(kFalse); });
         }},
        {"computer's pause", 10, true,
         [](ui::App& s, const std::function<void()>& ready) {
             ReadyInside(s, ready, [](Game& g) {
                 g.SetupTurn(kFalse);
                 g.ComputerTurn();
             });
         }},
        {"pause before the next game", 10, true,
         [](ui::App& s, const std::function<void()>& ready) {
             ReadyInside(s, ready, [](Game& g) {
                 g.AutoNext = 1;
                 g.lblStat.Caption = phase::kPatience;
                 g.Wait(1);
                 g.Fire();
             });
         }},
        {"settings dialog", 10, true,
         [](ui::App& s, const std::function<void()>& ready) {
             QTimer::singleShot(0, &s.window(), [ready] {
                 // Changed, but neither OK nor Storno: nothing of it may be stored.
                 ui::SetupDialogWindow* dialog = VisibleTopLevel<ui::SetupDialogWindow>();
                 if (dialog == nullptr) {
                     ADD_FAILURE() << "no settings dialog";
                     return;
                 }
                 dialog->findChild<QScrollBar*>()->setValue(99);
                 for (QCheckBox* box : dialog->findChildren<QCheckBox*>()) box->click();
                 ready();
             });
             s.window().enter([&] { s.game().mnuSetup_Click(); });
         }},
        {"message box", 10, true,
         [](ui::App& s, const std::function<void()>& ready) {
             QTimer::singleShot(0, &s.window(), [ready] {
                 if (VisibleTopLevel<QMessageBox>() != nullptr) ready();
             });
             s.window().enter([&] { s.game().mnuHelp_Click(); });
         }},
        {"short game", 1, false,
         [](ui::App& s, const std::function<void()>& ready) {
             // Red's shot and the computer's answer in real time, until red plays again or a
             // tank is destroyed.
             s.window().enter([&] { s.game().Form_KeyDown(vk::Space, 0); });
             auto* poll = new QTimer(&s.window());
             QObject::connect(poll, &QTimer::timeout, poll, [&s, poll, ready, shots = 0]() mutable {
                 const Game& g = s.game();
                 if (g.StatusIs(phase::kFired)) shots |= g.IsRedTurn != kFalse ? 1 : 2;
                 if ((shots == 3 && g.StatusIs(phase::kRedPlays)) || g.StatusIs(phase::kPressSpace)) {
                     poll->stop();
                     ready();
                 }
             });
             poll->start(5);
         }},
    };
    return moments;
}

// The user's ways to end, as the user takes them; none of them reaches the main window while
// a modal box is open.
inline void EndBy(ui::App& app, const QByteArray& way) {
    if (way == "close button") {
        app.window().close();
    } else if (way == "Alt+F4") {
        QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &app.window();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F4, Qt::AltModifier);
        QApplication::sendEvent(target, &press);
    } else if (way == "End") {
        for (QAction* action : app.window().findChildren<QAction*>())
            if (action->text() == "Konec\tAlt+F4") action->trigger();
    } else {
        ADD_FAILURE() << "no way to end called " << way.toStdString();
    }
}

// The child: brings the game to its moment, says "ready", and lives until the signal ends it
// (or ends itself there the way DUNIVO_END_BY names).
inline void PlayMoment(const Moment& moment) {
    const QByteArray endBy = qgetenv("DUNIVO_END_BY");
    ui::App app;
    app.start();
    Game& g = app.game();
    ASSERT_EQ(g.Speed, moment.speed) << "the settings file did not load";

    QObject scope;
    bool arranged = false;
    bool ready = false;
    std::string status;
    Flag flying = kFalse;
    std::vector<std::uint32_t> field;
    QTimer::singleShot(0, &scope, [&] {
        moment.arrange(app, [&] {
            ready = true;
            status = g.lblStat.Caption;
            flying = g.Flying;
            field.assign(g.pctField.Bits(), g.pctField.Bits() + g.pctField.Width() * g.pctField.Height());
            SayToParent("ready");
            if (!endBy.isEmpty()) QTimer::singleShot(0, &app.window(), [&] { EndBy(app, endBy); });
        });
        arranged = true;
    });
    QTimer::singleShot(20000, &scope, [] {
        ADD_FAILURE() << "the end never came";
        QCoreApplication::exit(1);
    });
    EXPECT_EQ(QApplication::exec(), 0);

    EXPECT_TRUE(ready);
    EXPECT_TRUE(g.Ended());
    EXPECT_FALSE(app.window().isVisible());
    EXPECT_FALSE(app.window().wakeTimer().isActive());
    if (moment.frozen) {
        EXPECT_TRUE(arranged) << "the entry did not unwind";
        EXPECT_EQ(g.lblStat.Caption, status) << "the game went on after the end";
        EXPECT_EQ(g.Flying, flying);
        EXPECT_TRUE(std::equal(field.begin(), field.end(), g.pctField.Bits())) << "drawn after the end";
    }
    EXPECT_EQ(g.Speed, moment.speed) << "the dialog's changes were taken";
}

}  // namespace dunivo::test
