// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QStringList>

namespace dunivo::ui {

// The window's sans-serif at a given size: MS Sans Serif where there is one, else the
// closest in metrics (Liberation Sans), else DejaVu Sans; all of them carry Czech letters.
QFont SansFont(double pointSize, bool bold);

}  // namespace dunivo::ui
