// SPDX-License-Identifier: GPL-3.0-or-later
// Measurements of a whole network game over loopback: two windows in one process, a host and
// a joiner that types its code, with a relay between them that counts the bytes. Prints the
// bytes and lines of a turn (aiming by keys, the shot and both digests), how soon the
// joiner's flight starts after the host's shot leaves, and the CPU of a game that waits for
// the side to play. Usage: dunivo-network-game-measure [turns]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "app.h"
#include "network/host_dialog.h"
#include "network/join_dialog.h"
#include "network_bench.h"
#include "window/main_window.h"
#include "window/playfield_widget.h"

namespace {

using dunivo::bench::CpuSeconds;
using dunivo::bench::Relay;
using dunivo::bench::RunUntil;

constexpr int kIdleSeconds = 30;

using dunivo::kFalse;
using dunivo::ui::App;
using dunivo::ui::Launch;

template <typename T>
T* Find(QWidget& window, const QString& accessibleName = {}) {
    for (T* widget : window.findChildren<T*>())
        if (accessibleName.isEmpty() || widget->accessibleName() == accessibleName) return widget;
    return nullptr;
}

void Press(App& app, int key) {
    app.window().activateWindow();
    RunUntil([&] { return app.window().isActiveWindow(); });
    app.window().playfield()->setFocus();
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, key, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &event);
    }
}

bool Settled(App& app) { return app.game().Flying == kFalse && app.window().idle(); }

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char* argv[]) {
    const int turns = argc > 1 ? std::atoi(argv[1]) : 20;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    qputenv("XDG_STATE_HOME", config.path().toLocal8Bit());
    QDir().mkpath(config.path() + "/Dunivo");
    QFile settings(config.path() + "/Dunivo/Dunivo.conf");
    settings.open(QIODevice::WriteOnly);
    settings.write("[Settings]\nSpeed=1\n");
    settings.close();
    QApplication qtApp(argc, argv);

    App host(Launch{.mode = Launch::Mode::Host, .address = {}, .file = {}});
    host.start();
    dunivo::ui::HostDialog* box = nullptr;
    RunUntil([&] { return (box = Find<dunivo::ui::HostDialog>(host.window())) != nullptr; });
    const QString code = Find<QLabel>(*box, "Kód hry")->text();
    const quint16 hostPort =
        Find<QLabel>(*box, "Adresy tohoto počítače")->text().section('\n', 0, 0).section(':', -1).toUShort();
    Relay relay(hostPort);

    App joiner(Launch{.mode = Launch::Mode::Join, .address = {}, .file = {}});
    joiner.start();
    dunivo::ui::JoinDialog* join = nullptr;
    RunUntil([&] { return (join = Find<dunivo::ui::JoinDialog>(joiner.window())) != nullptr; });
    const QList<QLineEdit*> fields = join->findChildren<QLineEdit*>();
    fields[0]->setText(QString("127.0.0.1:%1").arg(relay.port()));
    fields[1]->setText(code);
    for (QPushButton* button : join->findChildren<QPushButton*>())
        if (button->text() == "Připojit") button->click();
    RunUntil([&] { return joiner.window().windowTitle() == "Dunivo - Dva hráči"; });

    std::vector<double> acrossMs;
    std::vector<double> turnBytes;
    for (int turn = 0; turn < turns; ++turn) {
        App& playing = host.game().IsRedTurn != kFalse ? host : joiner;
        const qint64 before = relay.bytes();
        // A turn as a player takes it: five steps of the barrel, three of power, the shot.
        // a key a thirtieth of a second after the other, as a held key repeats.
        for (int key : {Qt::Key_Left, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left, Qt::Key_Up, Qt::Key_Up,
                        Qt::Key_Up}) {
            Press(playing, key);
            QElapsedTimer repeat;
            repeat.start();
            while (repeat.elapsed() < 33) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        // The shot's way across: from the host's Space to the other window's flight under way.
        App& other = &playing == &host ? joiner : host;
        QElapsedTimer sinceShot;
        sinceShot.start();
        Press(playing, Qt::Key_Space);
        while (other.game().Flying == kFalse && other.game().GamesStarted == playing.game().GamesStarted - 0 &&
               sinceShot.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        if (other.game().Flying != kFalse) acrossMs.push_back(double(sinceShot.nsecsElapsed()) / 1e6);
        RunUntil([&] {
            return Settled(host) && Settled(joiner) && host.game().LastShot.count == joiner.game().LastShot.count &&
                   host.game().GamesStarted == joiner.game().GamesStarted;
        });
        // Both digests crossed once the other side has settled and said nothing more.
        QElapsedTimer quiet;
        quiet.start();
        qint64 last = relay.bytes();
        while (quiet.elapsed() < 100) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
            if (relay.bytes() != last) {
                last = relay.bytes();
                quiet.start();
            }
        }
        turnBytes.push_back(double(relay.bytes() - before));
    }
    std::printf(
        "a turn (5 barrel steps, 3 power steps, the shot, both digests): median %.0f bytes on the wire, "
        "most %.0f (%d turns)\n",
        Median(turnBytes), *std::max_element(turnBytes.begin(), turnBytes.end()), turns);
    if (!acrossMs.empty())
        std::printf("a Space to the other window's flight under way: median %.3f ms, slowest %.3f ms (%zu shots)\n",
                    Median(acrossMs), *std::max_element(acrossMs.begin(), acrossMs.end()), acrossMs.size());

    const double cpu = CpuSeconds();
    const qint64 bytes = relay.bytes();
    QTimer::singleShot(kIdleSeconds * 1000, &qtApp, &QCoreApplication::quit);
    QApplication::exec();
    std::printf(
        "both windows waiting for the side to play for %d s: %.3f s of CPU (%.3f %%), %lld bytes of heartbeat\n",
        kIdleSeconds, CpuSeconds() - cpu, (CpuSeconds() - cpu) / kIdleSeconds * 100,
        static_cast<long long>(relay.bytes() - bytes));
    return 0;
}
