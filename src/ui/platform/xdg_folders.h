// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace dunivo::ui {

// The text of a system error number.
QString SystemReason(int error);

// A folder of the desktop's base directories: the absolute one `variable` names, else
// `belowHome` in the home folder ($HOME, else the password database's). A relative one is
// ignored, so that what the game keeps does not follow the folder it starts in. Empty when
// there is no home folder at all.
QString XdgFolder(const char* variable, const char* belowHome);

// Makes the folder and those above it that are missing, for the user alone, as the XDG rules
// ask. Returns why one could not be made, or nothing.
QString MadeFolder(const QString& folder);

}  // namespace dunivo::ui
