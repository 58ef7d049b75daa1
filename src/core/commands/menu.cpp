// SPDX-License-Identifier: GPL-3.0-or-later
#include <initializer_list>
#include <string>
#include <string_view>

#include "commands/contacts.h"
#include "commands/setup_dialog.h"
#include "game.h"

namespace dunivo {

namespace {

// Carries out the menu commands: choosing the mode, pausing, ending, changing the settings and
// showing the text boxes. The window keeps running while a box or the dialog is open, so the
// program may end in the meantime; each of these commands therefore calls ThrowIfEnded before it
// goes on. The exception unwinds to Game::Enter, which swallows it.
std::string JoinLines(std::initializer_list<std::string_view> lines) {
    std::string text;
    bool first = true;
    for (std::string_view line : lines) {
        if (!first) text += '\n';
        text += line;
        first = false;
    }
    return text;
}

}  // namespace

void Game::SelectMode(Flag twoPlayers) {
    if (Flying != kFalse) return;
    // In a one-player game this caption means the computer is to move, and a new game must not cut
    // in.
    if (StatusIs(phase::kBluePlays) && TwoPlayers == kFalse) return;
    if (StatusIs(phase::kPatience)) return;
    TwoPlayers = twoPlayers;
    Caption = twoPlayers != kFalse ? "Dunivo - Dva hráči" : "Dunivo - Jeden hráč";
    lblRedScore.Caption = "0";
    lblBlueScore.Caption = "0";
    SetupGame();
}

void Game::mnuSingle_Click() { SelectMode(kFalse); }

void Game::mnuMulti_Click() { SelectMode(kTrue); }

void Game::mnuPause_Click() {
    if (Flying == kFalse) return;
    // Flying stays set during a pause, so the same entry resumes the flight. RunTimer stops the
    // schedule when it finds the timer off, so paused time is not caught up later.
    tmTimer.Enabled = !tmTimer.Enabled;
    ++PauseToggles;
}

void Game::mnuEnd_Click() {
    // Set before the throw, so that Wait loops still open stop and Enter lets nothing more in.
    ended_ = true;
    tmTimer.Enabled = false;
    svc_.program.End();
    throw ProgramEnded{};
}

void Game::mnuSetup_Click() {
    tmTimer.Enabled = false;
    SetupDialog dialog(*this);
    dialog.Form_Load();
    svc_.dialogs.ShowSetup(dialog);
    ThrowIfEnded();
    // RunTimer hands the interval over only when it starts a schedule, so a shell in flight takes
    // up the new speed through the Stop below.
    tmTimer.Interval = Speed;
    SaveSettings();
    // The time the dialog was open is no flight time.
    flightSchedule_.Stop();
    // With no shell in the air the timer stays off.
    if (Flying != kFalse) tmTimer.Enabled = true;
}

void Game::mnuHelp_Click() {
    svc_.messages.Show(JoinLines({"Doleva, Doprava\tzměna úhlu", "Nahoru, Dolů\tzměna rychlosti",
                                  "PageUp, PageDn\trychlá změna rychlosti", "Home, End\trychlost na min/max",
                                  "Insert, Delete\túhel na min/max", "Mezerník    \tvystřelení"}),
                       MessageStyle::OkOnly, "Ovládání hry");
    ThrowIfEnded();
}

void Game::mnuNews_Click() {
    svc_.messages.Show(
        JoinLines({"Verze 1.1", "- vylepšeno generování terénu", "- opravena chyba vykreslování při barvách 32bit",
                   "- přidána jedna funkce do Nastavení", "- přibyly dva nové zvuky",
                   "- zlepšena inteligence protivníka", "- odstraněna chyba občasného mizení terénu"}),
        MessageStyle::OkOnly, "Nejdůležitější novinky");
    ThrowIfEnded();
}

void Game::mnuAbout_Click() {
    const std::string title = "Dunivo verze " + std::to_string(svc_.program.VersionMajor()) + "." +
                              std::to_string(svc_.program.VersionMinor());
    const std::string author = std::string("Autor:\t") + contacts::kAuthor;
    const std::string email = std::string("E-mail:\t") + contacts::kEmail;
    const std::string icq = std::string("ICQ:\t") + contacts::kIcq;
    const std::string web = std::string("Web:\t") + contacts::kWeb;
    svc_.messages.Show(JoinLines({"", author, email, icq, web}), MessageStyle::Information, title);
    ThrowIfEnded();
}

}  // namespace dunivo
