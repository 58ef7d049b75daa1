// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt_texts.h"

#include <QCoreApplication>

namespace dunivo::ui {

// Installs `translator` only once it has loaded; Qt keeps just a pointer, so the caller must keep
// it alive.
bool InstallCzechQtTexts(QTranslator& translator, const QString& folder) {
    return translator.load("qtbase_cs", folder) && QCoreApplication::installTranslator(&translator);
}

}  // namespace dunivo::ui
