// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTranslator>
#include <memory>

#include "deferred_sound.h"
#include "game.h"
#include "main_window.h"
#include "message_boxes.h"
#include "qt_dialogs.h"
#include "qt_services.h"
#include "settings_store.h"
#include "termination.h"

namespace dunivo::ui {

// The whole program on top of a QApplication: the Qt services, the game and its window.
class App {
public:
    App();
    ~App();

    void start() { window_->start(); }
    Game& game() { return *game_; }
    MainWindow& window() { return *window_; }

private:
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
