// SPDX-License-Identifier: GPL-3.0-or-later
#include "network/dialog_parts.h"

#include <QDialog>

#include "accessibility/accessibility.h"
#include "window/fonts.h"

namespace dunivo::ui {

void FrameNetworkDialog(QDialog* dialog, const QString& title) {
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setWindowTitle(title);
    dialog->setFont(SansFont(8.25, false));
}

// "host" with 4000 gives "host:4000", while "a:b" gives "[a:b]:4000".
QString AddressWithPort(const QString& address, quint16 port) {
    return QString(address.contains(':') ? "[%1]:%2" : "%1:%2").arg(address).arg(port);
}

SpokenLine::SpokenLine(QWidget* parent) : QLabel(parent) {
    SetAccessibleRole(this, QAccessible::Notification);
    setWordWrap(true);
    hide();
}

// Hiding first makes every call a fresh appearance, which is what gets spoken. An empty text
// leaves the line hidden, as it is from the constructor on.
void SpokenLine::say(const QString& text) {
    setText(text);
    setAccessibleName(text);
    // Shown again, it is said again, even with the words it had.
    hide();
    setVisible(!text.isEmpty());
}

}  // namespace dunivo::ui
