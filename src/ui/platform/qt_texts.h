// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLibraryInfo>
#include <QString>
#include <QTranslator>

namespace dunivo::ui {

// Qt's own texts (a scroll bar's context menu, the standard buttons) in Czech like the rest
// of the game, whatever the user's locale: loads Qt's Czech catalogue from `folder` into
// `translator` and installs it. Without a readable catalogue it installs nothing and those
// texts stay English; it returns whether it installed one.
bool InstallCzechQtTexts(QTranslator& translator,
                         const QString& folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath));

}  // namespace dunivo::ui
