// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;

namespace dunivo::ui {

class SpokenLine;

// The host's box while it waits for an opponent: the join code to read out to the other
// player, where this machine can be reached, and what became of the attempts to join.
class HostDialog : public QDialog {
    Q_OBJECT

public:
    // `code` is the join code's fifteen digits; spaces in it are left out.
    HostDialog(const QString& code, QWidget* parent);

    void setAddresses(const QStringList& addresses, quint16 port);
    // What the router said: the address it maps to this game, or that there is none.
    void setOutsideAddress(const QString& address);
    void setNoRouter(quint16 port);
    // A line for what happened last, such as a refused attempt to join; a screen reader says it.
    void setStatus(const QString& status);

Q_SIGNALS:
    void cancelled();  // Storno, Escape or the close button

protected:
    void reject() override;

private:
    QLabel* addresses_ = nullptr;
    QLabel* router_ = nullptr;
    SpokenLine* status_ = nullptr;
};

}  // namespace dunivo::ui
