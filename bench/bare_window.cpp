// SPDX-License-Identifier: GPL-3.0-or-later
// The floor for any Qt game of this size: a main window with a menu bar and a
// 634 x 428 client area, from the same toolchain. Prints the time to its first painted
// frame and exits. Usage: dunivo-bare-window startup <t0-ns> (CLOCK_REALTIME just before the
// start), the same call as dunivo-measure's. Built with DUNIVO_BARE_SOUND it is
// dunivo-bare-window-sound <wav>: the same window that also loads one sound through Qt
// Multimedia a moment after its first frame, the floor for a game with sound.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#ifdef DUNIVO_BARE_SOUND
#include <sys/resource.h>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>
#endif
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

long long t0 = 0;

class Client : public QWidget {
public:
    explicit Client(bool exitAfterFirstFrame) : exitAfterFirstFrame_(exitAfterFirstFrame) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), Qt::cyan);
        if (painted_) return;
        painted_ = true;
        if (!exitAfterFirstFrame_) return;
        const long long now =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        std::printf("bare window: first frame after %.1f ms\n", (now - t0) / 1e6);
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    }

private:
    bool exitAfterFirstFrame_;
    bool painted_ = false;
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
#ifdef DUNIVO_BARE_SOUND
    const bool sound = true;
#else
    const bool sound = false;
    t0 = argc > 2 ? std::atoll(argv[2]) : 0;
#endif
    QMainWindow window;
    window.menuBar()->addMenu("&Hra");
    auto* client = new Client(!sound);
    client->setFixedSize(634, 428);
    window.setCentralWidget(client);
    window.show();
#ifdef DUNIVO_BARE_SOUND
    QSoundEffect effect;
    QTimer::singleShot(0, [&effect, path = QString::fromLocal8Bit(argc > 1 ? argv[1] : "")] {
        QMediaDevices::audioOutputs();
        effect.setSource(QUrl::fromLocalFile(path));
    });
    QTimer::singleShot(1000, [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("bare window with sound: peak %ld kB\n", usage.ru_maxrss);
        QCoreApplication::exit(0);
    });
#endif
    return QApplication::exec();
}
