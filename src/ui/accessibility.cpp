// SPDX-License-Identifier: GPL-3.0-or-later
#include "accessibility.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <utility>

namespace dunivo::ui {

namespace {

// Gives widgets a chosen accessible role and turns changed game values into spoken notifications.
// The role is kept as a dynamic property, which the installed factory reads when Qt asks for the
// widget's interface. The announcer compares each part with what it last said and shows the
// differences, joined, as one notification's name; window activation clears the remembered states
// so that they are said again.
constexpr const char* kRoleProperty = "dunivoAccessibleRole";

// Returning null passes the object on to the next factory, so widgets without the property keep
// their usual interface.
QAccessibleInterface* WithOwnRole(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr) return nullptr;
    const QVariant role = widget->property(kRoleProperty);
    if (!role.isValid()) return nullptr;
    return new QAccessibleWidget(widget, static_cast<QAccessible::Role>(role.toInt()));
}

}  // namespace

void SetAccessibleRole(QWidget* widget, QAccessible::Role role) {
    // Qt asks the factory installed last first, so this one comes before Qt's own.
    [[maybe_unused]] static const bool installed = (QAccessible::installFactory(WithOwnRole), true);
    widget->setProperty(kRoleProperty, static_cast<int>(role));
}

Announcer::Announcer(std::vector<Part> parts, QWidget* parent)
    : QObject(parent),
      window_(parent->window()),
      parts_(std::move(parts)),
      said_(parts_.size()),
      heard_(parts_.size(), 0) {
    for (QWidget*& notification : notifications_) {
        notification = new QWidget(parent);
        SetAccessibleRole(notification, QAccessible::Notification);
        notification->setGeometry(0, 0, 0, 0);
        notification->hide();
    }
    window_->installEventFilter(this);
}

bool Announcer::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        // A reader has just said the window and the focused widget: now the whole strip.
        std::fill(said_.begin(), said_.end(), std::nullopt);
        announceChanges();
    }
    return QObject::eventFilter(watched, event);
}

void Announcer::announceChanges() {
    if (!window_->isActiveWindow()) return;
    // Must run before the next loop updates heard_, or the moved count would go unnoticed;
    // clearing said_ here also covers states that come earlier in the order.
    for (std::size_t i = 0; i < parts_.size(); ++i)
        if (parts_[i].sayAllAfter && heard_[i] != parts_[i].occurrences())
            std::fill(said_.begin(), said_.end(), std::nullopt);
    QStringList changes;
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        const Part& part = parts_[i];
        std::string text;
        if (part.occurrences) {
            const unsigned occurrences = part.occurrences();
            // News goes by its count, not its text: a move from 3 to 5 between calls is said once,
            // with the current text.
            if (heard_[i] == occurrences) continue;
            heard_[i] = occurrences;
            text = part.text();
        } else {
            text = part.text();
            if (said_[i] == text) continue;
            said_[i] = text;
        }
        // Tested after said_ is stored, so a state that goes from "A" to empty and back to "A" is
        // said again.
        if (text.empty()) continue;
        const QString shown = QString::fromStdString(text);
        changes << (part.meaning.isEmpty() ? shown : part.meaning + ' ' + shown);
    }
    if (changes.isEmpty()) return;
    QWidget* notification = notifications_[next_];
    next_ = (next_ + 1) % notifications_.size();
    // Shown again, the notification is spoken again, with its new name.
    notification->hide();
    notification->setAccessibleName(changes.join(", "));
    notification->show();
}

}  // namespace dunivo::ui
