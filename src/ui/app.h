// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTranslator>
#include <memory>
#include <optional>

#include "game.h"
#include "network/network_game.h"
#include "own_rules_store.h"
#include "platform/command_line.h"
#include "platform/qt_services.h"
#include "platform/settings_store.h"
#include "platform/termination.h"
#include "shared_random.h"
#include "sound/deferred_sound.h"
#include "window/main_window.h"
#include "window/message_boxes.h"
#include "window/qt_dialogs.h"

namespace dunivo::ui {

// The whole program on top of a QApplication: the Qt services, the game and its window,
// and what the command line asked to start.
class App {
public:
    // `record` is the one to play when the launch is a replay.
    explicit App(Launch launch = {}, std::optional<net::Record> record = {});
    ~App();

    // Opens the window and starts what the command line asked for.
    void start();
    Game& game() { return *game_; }
    MainWindow& window() { return *window_; }
    const Launch& launch() const { return launch_; }

private:
    Launch launch_;
    std::optional<net::Record> record_;
    QTranslator qtTexts_;  // Qt's own texts in Czech while the app lives
    QtClock clock_;
    QtRandom random_;
    DeferredSound sound_;
    QtSettingsStore settings_;
    // What the game draws and stores through: in a network game, the numbers both machines
    // share and the store that keeps the joiner's own rules.
    net::SharedRandom sharedRandom_{random_};
    net::OwnRulesStore rulesStore_{settings_};
    QtProgram program_;
    QtEventPump pump_;
    QtMessageBoxes messages_;
    QtDialogs dialogs_;
    std::unique_ptr<Game> game_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<NetworkGame> network_;
    Termination termination_;
};

}  // namespace dunivo::ui
