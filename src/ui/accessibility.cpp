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

constexpr const char* kRoleProperty = "dunivoAccessibleRole";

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

Announcer::Announcer(std::vector<Watched> watched, QWidget* parent)
    : QWidget(parent), watched_(std::move(watched)), said_(watched_.size()) {
    SetAccessibleRole(this, QAccessible::Notification);
    setGeometry(0, 0, 0, 0);
    hide();
    window()->installEventFilter(this);
}

bool Announcer::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        // A reader has just said the window and the focused widget: now the whole strip.
        std::fill(said_.begin(), said_.end(), std::nullopt);
        announceChanges();
    }
    return QWidget::eventFilter(watched, event);
}

void Announcer::announceChanges() {
    if (!window()->isActiveWindow()) return;
    QStringList changes;
    for (std::size_t i = 0; i < watched_.size(); ++i) {
        const std::string& text = *watched_[i].text;
        if (said_[i] == text) continue;
        said_[i] = text;
        const QString shown = QString::fromStdString(text);
        changes << (watched_[i].meaning.isEmpty() ? shown : watched_[i].meaning + ' ' + shown);
    }
    if (changes.isEmpty()) return;
    // Shown again, the notification is spoken again, with its new name.
    hide();
    setAccessibleName(changes.join(", "));
    show();
}

}  // namespace dunivo::ui
