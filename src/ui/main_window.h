// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMainWindow>
#include <QTimer>
#include <optional>

#include "game.h"

class QAction;
class QFrame;
class QLabel;
class QScrollBar;

namespace dunivo::ui {

class Announcer;
class PlayfieldWidget;

// The time between two frames of a screen that refreshes `hz` times a second, in seconds; a
// rate under once a second is a screen that reports none, taken as 60 Hz.
double FrameSeconds(qreal hz);

// The main window: shows the core's state and forwards the player's actions to it.
// It holds no rule of the game.
class MainWindow : public QMainWindow {
public:
    // The game keeps its flight's time on `clock`, the clock it waits by; the window tells it
    // that time whenever it wakes.
    MainWindow(Game& game, Clock& clock);
    ~MainWindow() override;

    // Runs the start-up and opens the window centred on the screen.
    void start();
    // After each entry, at each wake-up and before a wait blocks: lets the core run what is
    // due by now, brings every widget in line with it, and sleeps until it next needs waking.
    void showState();
    // Runs one handler of the core, then shows what it changed.
    template <typename F>
    void enter(F&& handler) {
        game_.Enter(std::forward<F>(handler));
        if (!game_.Ended()) showState();
    }

    PlayfieldWidget* playfield() const { return field_; }
    QScrollBar* angleBar() const { return angle_; }
    QScrollBar* powerBar() const { return power_; }
    QLabel* statusLabel() const { return status_; }
    QLabel* labelOf(const Label& label) const;
    // The one timer that wakes the game, for a flight's ticks.
    QTimer& wakeTimer() { return wakeTimer_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct ShownLabel;
    void buildMenu();
    // Closes an open menu and takes the menu bar out of its keyboard mode: the keys are the game's again.
    void closeMenus();
    void wake();
    void sleepUntil(std::optional<double> due);
    QLabel* addLabel(const Label& label, int x, int y, Qt::Alignment alignment, const QFont* font,
                     const QString& meaning = {});
    void showLabel(ShownLabel& shown);

    Game& game_;
    Clock& clock_;
    PlayfieldWidget* field_ = nullptr;
    QFrame* strip_ = nullptr;
    QScrollBar* angle_ = nullptr;
    QScrollBar* power_ = nullptr;
    QLabel* status_ = nullptr;
    Announcer* announcer_ = nullptr;
    QAction* end_ = nullptr;
    QTimer wakeTimer_;
    double lastWake_ = -1e9;  // on the game's clock
    std::vector<ShownLabel> labels_;
    std::string shownCaption_;
    std::string shownEndCaption_;
};

}  // namespace dunivo::ui
