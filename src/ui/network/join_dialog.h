// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace dunivo::ui {

class SpokenLine;

// The joiner's box: the games found on the local network, the address to join and the code
// that the host reads out. The caller checks what is asked and says why it failed.
class JoinDialog : public QDialog {
    Q_OBJECT

public:
    explicit JoinDialog(QWidget* parent);

    // A game that answered on the local network; one heard again is listed once.
    void addGame(const QString& name, const QString& address, quint16 port);
    void setAddress(const QString& address);
    // Why the last request failed; a screen reader says it.
    void setError(const QString& reason);
    // While connecting, nothing but Storno can be used.
    void setBusy(bool busy);

Q_SIGNALS:
    void joinRequested(const QString& address, const QString& code);  // Připojit or Enter
    void cancelled();                                                 // Storno, Escape or the close button

protected:
    void reject() override;

private:
    QListWidget* games_ = nullptr;
    QLineEdit* address_ = nullptr;
    QLineEdit* code_ = nullptr;
    QPushButton* join_ = nullptr;
    SpokenLine* message_ = nullptr;
};

}  // namespace dunivo::ui
