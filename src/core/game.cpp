// SPDX-License-Identifier: GPL-3.0-or-later
#include "game.h"

#include "state/settings.h"

namespace dunivo {

// Prepares the game and starts it. The constructor connects the aiming bars to their handlers, and
// Form_Load then begins play. Settings are loaded first there, since the timer's interval is taken
// from Speed.
Game::Game(Services services) : svc_(services) {
    pctField.SetBackColor(kBlack);
    pctField.ForeColor = kGroundGreen;
    pctField.FillColor = kGroundGreen;
    scrAngle.Change = [this] { scrAngle_Change(); };
    scrPower.Change = [this] { scrPower_Change(); };
}

void Game::Form_Load() {
    LoadSettings(svc_.settings, *this);
    tmTimer.Interval = Speed;
    mnuEndCaption = "Konec\tAlt+F4";
    TwoPlayers = kFalse;
    SetupGame();
}

void Game::SaveSettings() { dunivo::SaveSettings(svc_.settings, *this); }

void Game::SetStatus(std::string_view text, Colour colour) {
    lblStat.Caption = text;
    lblStat.ForeColor = colour;
}

void Game::ThrowIfEnded() const {
    if (ended_) throw ProgramEnded{};
}

}  // namespace dunivo
