// SPDX-License-Identifier: GPL-3.0-or-later
#include "network/host_dialog.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "network/dialog_parts.h"
#include "window/fonts.h"

namespace dunivo::ui {

namespace {

constexpr int kDigitsInGroup = 3;

// A value the host reads out to the other player: a screen reader reaches it with Tab and
// says what it is and then the value, and the mouse can select it to copy it.
QLabel* ValueLabel(const QString& meaning, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setFocusPolicy(Qt::StrongFocus);
    label->setAccessibleName(meaning);
    return label;
}

void ShowValue(QLabel* label, const QString& shown, const QString& spoken) {
    label->setText(shown);
    label->setAccessibleDescription(spoken);
}

}  // namespace

HostDialog::HostDialog(const QString& code, QWidget* parent) : QDialog(parent) {
    FrameNetworkDialog(this, "Dunivo - Hostitel");
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(new QLabel("Čekám na soupeře…", this));
    layout->addWidget(new QLabel("Kód hry:", this));

    // Shown in groups of three, and said digit by digit with a pause after each group: read
    // as numbers, "027" would lose its nought.
    const QString digits = QString(code).remove(' ');
    QStringList shown;
    QStringList spoken;
    for (qsizetype at = 0; at < digits.size(); at += kDigitsInGroup) {
        const QString group = digits.mid(at, kDigitsInGroup);
        shown.append(group);
        spoken.append(QStringList(group.begin(), group.end()).join(' '));
    }
    // The first to take the focus, so that a screen reader says it as the box opens.
    auto* codeLabel = ValueLabel("Kód hry", this);
    QFont big = SansFont(20, true);
    // A digit's width more between the groups, so that they stand apart.
    big.setWordSpacing(QFontMetrics(big).horizontalAdvance('0'));
    codeLabel->setFont(big);
    ShowValue(codeLabel, shown.join(' '), spoken.join(", "));
    layout->addWidget(codeLabel);

    layout->addWidget(new QLabel("Adresy tohoto počítače:", this));
    addresses_ = ValueLabel("Adresy tohoto počítače", this);
    layout->addWidget(addresses_);
    router_ = ValueLabel("Router", this);
    ShowValue(router_, "Hledám router…", "Hledám router…");
    layout->addWidget(router_);
    status_ = new SpokenLine(this);
    layout->addWidget(status_);

    auto* cancel = new QPushButton("Storno", this);
    // Enter on the code must not end the hosted game; Space and Escape still do.
    cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &HostDialog::reject);
}

void HostDialog::setAddresses(const QStringList& addresses, quint16 port) {
    QStringList withPort;
    for (const QString& address : addresses) withPort.append(AddressWithPort(address, port));
    ShowValue(addresses_, withPort.join('\n'), withPort.join(", "));
}

void HostDialog::setOutsideAddress(const QString& address) {
    const QString text = QString("Adresa zvenčí: %1").arg(address);
    ShowValue(router_, text, text);
}

void HostDialog::setNoRouter(quint16 port) {
    const QString text = QString("Router nenalezen: port %1 (TCP) musí být dosažitelný zvenčí.").arg(port);
    ShowValue(router_, text, text);
}

void HostDialog::setStatus(const QString& status) { status_->say(status); }

void HostDialog::reject() {
    // Closed first: whoever ends the program on the signal may delete the box.
    QDialog::reject();
    Q_EMIT cancelled();
}

}  // namespace dunivo::ui
