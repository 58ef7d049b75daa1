// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/qt_dialogs.h"

#include "window/setup_dialog_window.h"

namespace dunivo::ui {

// Blocks until the settings window closes; the note is fetched anew at each opening, empty without
// a callback.
void QtDialogs::ShowSetup(SetupDialog& dialog) {
    SetupDialogWindow window(dialog, owner_(), rulesNote_ ? QString::fromStdString(rulesNote_()) : QString());
    window.exec();
}

}  // namespace dunivo::ui
