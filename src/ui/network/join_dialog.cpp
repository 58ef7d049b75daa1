// SPDX-License-Identifier: GPL-3.0-or-later
#include "network/join_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "network/dialog_parts.h"

namespace dunivo::ui {

namespace {

constexpr const char* kBusyText = "Připojuji se…";
constexpr int kAddressRole = Qt::UserRole;

}  // namespace

JoinDialog::JoinDialog(QWidget* parent) : QDialog(parent) {
    FrameNetworkDialog(this, "Dunivo - Připojit ke hře");
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* gamesLabel = new QLabel("&Hry v místní síti:", this);
    games_ = new QListWidget(this);
    // A list takes its accessible name from no label, so it is given its own.
    games_->setAccessibleName("Hry v místní síti");
    gamesLabel->setBuddy(games_);
    layout->addWidget(gamesLabel);
    layout->addWidget(games_);

    auto* fields = new QFormLayout;
    address_ = new QLineEdit(this);
    code_ = new QLineEdit(this);
    fields->addRow("&Adresa:", address_);
    fields->addRow("&Kód hry:", code_);
    layout->addLayout(fields);

    message_ = new SpokenLine(this);
    layout->addWidget(message_);

    join_ = new QPushButton("Připojit", this);
    join_->setDefault(true);
    auto* cancel = new QPushButton("Storno", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(join_);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(games_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* game) {
        if (game != nullptr) address_->setText(game->data(kAddressRole).toString());
    });
    connect(join_, &QPushButton::clicked, this, [this] {
        message_->say({});
        Q_EMIT joinRequested(address_->text().trimmed(), code_->text());
    });
    connect(cancel, &QPushButton::clicked, this, &JoinDialog::reject);

    address_->setFocus();
}

void JoinDialog::addGame(const QString& name, const QString& address, quint16 port) {
    const QString where = AddressWithPort(address, port);
    for (int row = 0; row < games_->count(); ++row)
        if (games_->item(row)->data(kAddressRole).toString() == where) return;
    auto* game = new QListWidgetItem(QString("%1 (%2)").arg(name, where), games_);
    game->setData(kAddressRole, where);
}

void JoinDialog::setAddress(const QString& address) {
    address_->setText(address);
    // With the address known, the code is what is left to type.
    if (!address.isEmpty()) code_->setFocus();
}

void JoinDialog::setError(const QString& reason) { message_->say(reason); }

void JoinDialog::setBusy(bool busy) {
    for (QWidget* field : {static_cast<QWidget*>(games_), static_cast<QWidget*>(address_), static_cast<QWidget*>(code_),
                           static_cast<QWidget*>(join_)})
        field->setEnabled(!busy);
    if (busy) {
        message_->say(kBusyText);
        return;
    }
    // A reason said meanwhile stays; and the focus, which the disabled fields lost, goes
    // where the player types again, so that Enter asks again rather than pressing Storno.
    if (message_->text() == kBusyText) message_->say({});
    code_->setFocus();
    code_->selectAll();
}

void JoinDialog::reject() {
    // Closed first: whoever ends the program on the signal may delete the box.
    QDialog::reject();
    Q_EMIT cancelled();
}

}  // namespace dunivo::ui
