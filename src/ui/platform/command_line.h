// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <variant>

namespace dunivo::ui {

// What the command line asks the program to start.
struct Launch {
    enum class Mode { Local, Host, Join, Replay };
    Mode mode = Mode::Local;
    QString address;  // Join: the game's address as given; empty: look for games on the local network
    QString file;     // Replay: the record to play
};

// Reads the command line before anything opens a display, so that --help and --version
// answer on a machine without one. Returns the exit status when the program ends here:
// after the help or the version (on standard output), or after a wrong argument (the error
// and the usage on standard error); else what to start.
std::variant<int, Launch> ReadCommandLine(int argc, char* argv[]);

}  // namespace dunivo::ui
