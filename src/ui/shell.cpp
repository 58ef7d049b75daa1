/*
 * Wires the services, the game and the window together: the game gets the services, the window
 * gets the game, and callbacks look the window up when they run.
 */
#include "shell.h"

namespace dunivo::ui {

Shell::Shell()
    : program_([this] {
          if (window_) window_->hide();
      }),
      pump_(clock_, [this] { if (window_) window_->showState(); }, program_.EndingFlag()),
      messages_([this]() -> QWidget* { return window_.get(); }),
      dialogs_([this]() -> QWidget* { return window_.get(); }),
      game_(std::make_unique<Game>(
          Services{clock_, random_, sound_, settings_, pump_, messages_, dialogs_, program_})),
      window_(std::make_unique<MainWindow>(*game_)) {}

Shell::~Shell() = default;

}  // namespace dunivo::ui
