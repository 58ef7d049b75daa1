// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTranslator>
#include <memory>

#include "game.h"
#include "platform/command_line.h"
#include "platform/qt_services.h"
#include "platform/settings_store.h"
#include "platform/termination.h"
#include "sound/deferred_sound.h"
#include "window/main_window.h"
#include "window/message_boxes.h"
#include "window/qt_dialogs.h"

namespace dunivo::ui {

// The whole program on top of a QApplication: the Qt services, the game and its window,
// and what the command line asked to start.
class App {
public:
    explicit App(Launch launch = {});
    ~App();

    void start() { window_->start(); }
    Game& game() { return *game_; }
    MainWindow& window() { return *window_; }
    const Launch& launch() const { return launch_; }

private:
    Launch launch_;
    QTranslator qtTexts_;  // Qt's own texts in Czech while the app lives
    QtClock clock_;
    QtRandom random_;
    DeferredSound sound_;
    QtSettingsStore settings_;
    QtProgram program_;
    QtEventPump pump_;
    QtMessageBoxes messages_;
    QtDialogs dialogs_;
    std::unique_ptr<Game> game_;
    std::unique_ptr<MainWindow> window_;
    Termination termination_;
};

}  // namespace dunivo::ui
