// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

namespace dunivo::ui {

// Reads the command line before anything opens a display, so that --help and --version
// answer on a machine without one. Returns the exit status when the program ends here:
// after the help or the version (on standard output), or after a wrong argument (the error
// and the usage on standard error); nothing when the game is to start.
std::optional<int> AnswerCommandLine(int argc, char* argv[]);

}  // namespace dunivo::ui
