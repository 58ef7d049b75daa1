// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/fonts.h"

namespace dunivo::ui {

// Builds a new font on each call; Qt tries the families in order, with the style hint guiding any
// fallback.
QFont SansFont(double pointSize, bool bold) {
    QFont font;
    font.setFamilies(QStringList{"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans", "Arial", "DejaVu Sans"});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

}  // namespace dunivo::ui
