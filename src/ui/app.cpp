// SPDX-License-Identifier: GPL-3.0-or-later
#include "app.h"

#include <utility>

#include "platform/qt_texts.h"
#include "window/playfield_widget.h"

namespace dunivo::ui {

App::App(Launch launch, std::optional<net::Record> record)
    : launch_(std::move(launch)),
      record_(std::move(record)),
      program_([this] {
          if (!window_) return;
          if (network_) network_->programEnding();
          window_->hide();
          // The end may come in the middle of a flight; no tick is for the game any more.
          window_->wakeTimer().stop();
      }),
      // The way back from a wait inside the core: the window advances, as after an entry.
      pump_(
          clock_,
          [this] {
              if (window_) window_->advance();
          },
          program_.EndingFlag()),
      messages_([this]() -> QWidget* { return window_.get(); }),
      dialogs_([this]() -> QWidget* { return window_.get(); }),
      game_(std::make_unique<Game>(
          Services{clock_, sharedRandom_, sound_, rulesStore_, pump_, messages_, dialogs_, program_})),
      window_(std::make_unique<MainWindow>(*game_, clock_)),
      // A signal to end is the End command, from whatever the game is doing.
      termination_([this] { window_->enter([this] { game_->mnuEnd_Click(); }); }) {
    InstallCzechQtTexts(qtTexts_);
    window_->playfield()->afterFirstFrame([this] { sound_.Warm(); });
    if (launch_.mode != Launch::Mode::Local) {
        network_ = std::make_unique<NetworkGame>(*game_, *window_, sharedRandom_, rulesStore_);
        dialogs_.setRulesNote([this] { return network_->rulesNote(); });
    }
}

void App::start() {
    window_->start();
    switch (launch_.mode) {
    case Launch::Mode::Local: break;
    case Launch::Mode::Host: network_->host(); break;
    case Launch::Mode::Join: network_->join(launch_.address); break;
    case Launch::Mode::Replay: network_->replay(*record_); break;
    }
}

App::~App() = default;

}  // namespace dunivo::ui
