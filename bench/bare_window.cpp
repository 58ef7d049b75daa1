// The floor for any Qt game of this size: a main window with a menu bar and a
// 634 x 428 client area, from the same toolchain. Prints the time to its first painted
// frame and exits. Usage: dunivo-bare-window startup <t0-ns> (CLOCK_REALTIME just before the
// start), the same call as dunivo-measure's.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

long long t0 = 0;

class Client : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), Qt::cyan);
        if (painted_) return;
        painted_ = true;
        const long long now =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        std::printf("bare window: first frame after %.1f ms\n", (now - t0) / 1e6);
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    }

private:
    bool painted_ = false;
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    t0 = argc > 2 ? std::atoll(argv[2]) : 0;
    QMainWindow window;
    window.menuBar()->addMenu("&Hra");
    auto* client = new Client;
    client->setFixedSize(634, 428);
    window.setCentralWidget(client);
    window.show();
    return QApplication::exec();
}
