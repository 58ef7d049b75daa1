// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMainWindow>
#include <QTimer>
#include <optional>

#include "game.h"
#include "session.h"
#include "window/view.h"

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
    // After each entry, at each wake-up (`woken`) and before a wait blocks: runs the game's
    // ticks due by now, shows what they and the entry changed, and sleeps until the game next
    // needs waking or a held-back frame of the field is due.
    void advance(bool woken = false);
    // Runs one handler of the core, then advances.
    template <typename F>
    void enter(F&& handler) {
        ++depth_;
        game_.Enter(std::forward<F>(handler));
        --depth_;
        if (!game_.Ended()) advance();
    }
    // No handler of the core is running: no wait, box or dialog of the game is open.
    bool idle() const { return depth_ == 0; }
    // Tells a screen reader of a moment that is no part of the game's view.
    void say(const QString& words);
    // The network game or replay that has a say in the player's entries from now on.
    void setSession(net::Session* session) { session_ = session; }

    PlayfieldWidget* playfield() const { return field_; }
    QScrollBar* angleBar() const { return angle_; }
    QScrollBar* powerBar() const { return power_; }
    QLabel* statusLabel() const { return status_; }
    QLabel* labelOf(const Label& label) const;
    // The one timer that wakes the game, for a flight's ticks and the field's held-back frames.
    QTimer& wakeTimer() { return wakeTimer_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct StripLabel;
    void buildMenu();
    // Closes an open menu and takes the menu bar out of its keyboard mode: the keys are the game's again.
    void closeMenus();
    void wake();
    // A key or a bar that aims or fires, and a menu command: the session, if any, decides.
    void input(const std::function<void()>& handler);
    void command(net::Command command, void (Game::*handler)());
    void showView(const View& view, View::Changes changes);
    void sleepUntil(std::optional<double> at);
    QLabel* addLabel(Label Game::*label, int x, int y, Qt::Alignment alignment, const QFont* font,
                     const QString& meaning = {});
    void showLabel(StripLabel& strip, const Label& label, bool text, bool colour);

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
    int depth_ = 0;  // handlers of the core running, one inside the other
    net::Session* session_ = nullptr;
    // On the game's clock: a frame of the screen paces the wakes from the last wake, and the
    // field's paints from its last paint.
    double lastWake_ = -1e9;
    double lastPaint_ = -1e9;
    std::vector<StripLabel> labels_;  // in the order of View::kLabels
    std::optional<View> shown_;       // none before the first look
};

}  // namespace dunivo::ui
