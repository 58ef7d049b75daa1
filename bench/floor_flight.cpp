// SPDX-License-Identifier: GPL-3.0-or-later
// The floor for a flight: the least a program must do to show a shell in flight in a
// window like the game's. A main window with a menu bar, a 634 x 389 image in a 634 x 428
// client area, a precise timer that moves a 2 x 2 dot one pixel per tick, and only the
// dot's old and new squares repainted, at most once a frame, shown at once after a quiet
// spell, as the game's playfield does. Usage: dunivo-floor-flight <interval-ms> <seconds> [<wake-ms>];
// with <wake-ms> the timer wakes the program only that often and each wake-up runs the ticks
// due by then, as a game loop that shows one frame a wake-up does. It prints its ticks,
// wake-ups and paints per second and its CPU share in dunivo-measure's words.
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kWidth = 634;
constexpr int kHeight = 389;
constexpr int kFrameMs = 16;
constexpr int kDot = 2;

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

class Field : public QWidget {
public:
    explicit Field(QWidget* parent) : QWidget(parent), image_(kWidth, kHeight, QImage::Format_RGB32) {
        setFixedSize(kWidth, kHeight);
        setAttribute(Qt::WA_OpaquePaintEvent);
        image_.fill(QColor(0, 255, 255));
        frame_.setSingleShot(true);
        frame_.setTimerType(Qt::PreciseTimer);
        connect(&frame_, &QTimer::timeout, this, &Field::flush);
    }

    void step() {
        const QRect old(x_, y_, kDot, kDot);
        x_ = (x_ + 1) % (kWidth - kDot);
        const QRect now(x_, y_, kDot, kDot);
        QPainter painter(&image_);
        painter.fillRect(old, QColor(0, 255, 255));
        painter.fillRect(now, QColor(255, 0, 0));
        pending_ |= old | now;
        const qint64 since = sinceFlush_.isValid() ? sinceFlush_.elapsed() : kFrameMs;
        if (since >= kFrameMs)
            flush();
        else if (!frame_.isActive())
            frame_.start(static_cast<int>(kFrameMs - since));
    }

    int paints = 0;
    long pixels = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        ++paints;
        pixels += static_cast<long>(event->rect().width()) * event->rect().height();
        QPainter painter(this);
        painter.drawImage(event->rect(), image_, event->rect());
    }

private:
    void flush() {
        update(pending_);
        pending_ = QRect();
        sinceFlush_.start();
    }

    QImage image_;
    QRect pending_;
    QElapsedTimer sinceFlush_;
    QTimer frame_;
    int x_ = 0;
    int y_ = kHeight / 2;
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <interval-ms> <seconds>\n", argv[0]);
        return 2;
    }
    const int interval = std::max(1, std::atoi(argv[1]));
    const double seconds = std::atof(argv[2]);

    QMainWindow window;
    window.menuBar()->addMenu("&Hra");
    auto* client = new QWidget;
    client->setFixedSize(kWidth, 428);
    auto* field = new Field(client);
    window.setCentralWidget(client);
    window.show();

    // Settle first, as the game's measurement does before its first shot.
    QEventLoop settle;
    QTimer::singleShot(300, Qt::PreciseTimer, &settle, &QEventLoop::quit);
    settle.exec();

    const int wakeEvery = argc > 3 ? std::max(1, std::atoi(argv[3])) : interval;
    long ticks = 0;
    int wakes = 0;
    QElapsedTimer sinceStart;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(wakeEvery);
    QObject::connect(&timer, &QTimer::timeout, field, [&] {
        ++wakes;
        const long due = sinceStart.nsecsElapsed() / (1000000LL * interval);
        for (; ticks < due; ++ticks) field->step();
    });
    const int paintsBefore = field->paints;
    const long pixelsBefore = field->pixels;
    const double cpuBefore = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    sinceStart.start();
    timer.start();
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    const double elapsed = wall.nsecsElapsed() / 1e9;
    const double cpu = CpuSeconds() - cpuBefore;
    const double nominal = 1000.0 / interval;
    const int paints = field->paints - paintsBefore;
    std::printf(
        "floor flight at Speed %d, waking every %d ms: %ld ticks in %.3f s = %.1f ticks/s (nominal %.1f, %.1f %%), "
        "%.1f wake-ups/s, %.1f paints/s, %.0f pixels a paint\n",
        interval, wakeEvery, ticks, elapsed, ticks / elapsed, nominal, 100.0 * ticks / elapsed / nominal,
        wakes / elapsed, paints / elapsed, paints ? static_cast<double>(field->pixels - pixelsBefore) / paints : 0.0);
    std::printf("floor flight: cpu %.3f s over %.3f s = %.2f %% of a core\n", cpu, elapsed, 100.0 * cpu / elapsed);
    return 0;
}
