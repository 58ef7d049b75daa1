// SPDX-License-Identifier: GPL-3.0-or-later
#include "accessibility/accessibility.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QStringList>
#include <QVariant>
#include <utility>

namespace dunivo::ui {

namespace {

constexpr const char* kRoleProperty = "dunivoAccessibleRole";

// Qt hands over only a class name and an object, so the role travels on the widget itself, as an
// int in a dynamic property. Returning null passes the object on to the next factory: one that is
// no widget, or a widget without the property, gets the interface it would have had anyway.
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

// `shown` is kept by reference and read at each activation, so the optional it names has to
// outlive the announcer.
Announcer::Announcer(std::vector<Part> parts, const std::optional<View>& shown, QWidget* parent)
    : QObject(parent), window_(parent->window()), parts_(std::move(parts)), shown_(shown) {
    for (const Part& part : parts_)
        if (!View::isNews(part.part)) states_.set(part.part);
    for (QWidget*& notification : notifications_) {
        notification = new QWidget(parent);
        SetAccessibleRole(notification, QAccessible::Notification);
        notification->setGeometry(0, 0, 0, 0);
        notification->hide();
    }
    window_->installEventFilter(this);
}

bool Announcer::eventFilter(QObject* watched, QEvent* event) {
    // A reader has just said the window and the focused widget: now the whole strip.
    if (event->type() == QEvent::WindowActivate && shown_) announce(*shown_, states_);
    return QObject::eventFilter(watched, event);
}

// While inactive only the news bits are kept, not their texts: activation passes all the states
// anyway. News that moved three times meanwhile is said once, with the text of the view given
// then.
void Announcer::announce(const View& view, View::Changes changes) {
    if (!window_->isActiveWindow()) {
        missedNews_ |= changes & ~states_;
        return;
    }
    changes |= std::exchange(missedNews_, {});
    // A new game brings in the states whose text stayed the same too.
    if (changes[View::kNewGame]) changes |= states_;
    QStringList words = std::exchange(missedWords_, {});
    for (const Part& part : parts_) {
        if (!changes[part.part]) continue;
        const std::string text = view.text(part.part);
        if (text.empty()) continue;
        const QString shown = QString::fromStdString(text);
        // A meaning "Wind" with the text "5" is said as "Wind 5".
        words << (part.meaning.isEmpty() ? shown : part.meaning + ' ' + shown);
    }
    notify(words);
}

void Announcer::say(const QString& words) {
    if (!window_->isActiveWindow()) {
        missedWords_ << words;
        return;
    }
    notify({words});
}

// With nothing to say it returns before taking a turn, so the last notification stays as it is.
void Announcer::notify(const QStringList& words) {
    if (words.isEmpty()) return;
    QWidget* notification = notifications_[next_];
    next_ = (next_ + 1) % notifications_.size();
    // Shown again, the notification is spoken again, with its new name.
    notification->hide();
    // Named while hidden, so that it appears with the new words already in place.
    notification->setAccessibleName(words.join(", "));
    notification->show();
}

}  // namespace dunivo::ui
