// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt_dialogs.h"

#include "setup_dialog_window.h"

namespace dunivo::ui {

// Asks for the owner at each call and returns once the window closes.
void QtDialogs::ShowSetup(SetupDialog& dialog) {
    SetupDialogWindow window(dialog, owner_());
    window.exec();
}

}  // namespace dunivo::ui
