// SPDX-License-Identifier: GPL-3.0-or-later
#include "app.h"

#include <utility>

#include "platform/qt_texts.h"
#include "window/playfield_widget.h"

namespace dunivo::ui {

App::App(Launch launch)
    : launch_(std::move(launch)),
      program_([this] {
          if (!window_) return;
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
      game_(std::make_unique<Game>(Services{clock_, random_, sound_, settings_, pump_, messages_, dialogs_, program_})),
      window_(std::make_unique<MainWindow>(*game_, clock_)),
      // A signal to end is the End command, from whatever the game is doing.
      termination_([this] { window_->enter([this] { game_->mnuEnd_Click(); }); }) {
    InstallCzechQtTexts(qtTexts_);
    window_->playfield()->afterFirstFrame([this] { sound_.Warm(); });
}

App::~App() = default;

}  // namespace dunivo::ui
