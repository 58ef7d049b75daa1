// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>
#include <QString>

class QDialog;

namespace dunivo::ui {

// The frame of the network game's dialogs: the title, the game's font, and modal over the
// window they belong to, so that the game waits behind them.
void FrameNetworkDialog(QDialog* dialog, const QString& title);

// An address with its port as a player types it: an IPv6 literal in brackets, so that its
// colons do not read as the port's.
QString AddressWithPort(const QString& address, quint16 port);

// A line that a screen reader says each time it changes: a screen reader does not speak a
// label's new text, but it speaks a notification each time one appears. Empty, it takes
// no room.
class SpokenLine : public QLabel {
public:
    explicit SpokenLine(QWidget* parent);
    void say(const QString& text);
};

}  // namespace dunivo::ui
