// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessible>
#include <QString>
#include <QWidget>
#include <array>
#include <optional>
#include <vector>

#include "window/view.h"

namespace dunivo::ui {

// Gives a widget the accessible role that tells a screen reader what it is, where its class
// alone would give a plain one (the strip of values is the window's status bar). Call it
// right after making the widget: Qt keeps the first accessible interface it made for it.
void SetAccessibleRole(QWidget* widget, QAccessible::Role role);

// Tells a screen reader what changed in the game. Screen readers do not speak a label's text
// changes, but they speak a notification each time one appears: the announcer keeps two
// such notifications, which take no room and draw nothing.
class Announcer : public QObject {
public:
    struct Part {
        QString meaning;  // said before the text; empty for a text that says what it is
        View::Part part;  // its words in the view; an empty text is not said
    };
    // The notifications are children of `parent`; its window's activation has all said, from
    // `shown`, the view the window shows. News (View::isNews) is said each time its count
    // moves, and not again when the whole strip is said; after a new game all is said.
    Announcer(std::vector<Part> parts, const std::optional<View>& shown, QWidget* parent);

    // Says the parts of `view` among `changes`, in the order given, in one notification.
    // While the window is not the active one nothing is said: when it becomes active again,
    // after its start or after a dialog, all the states are said, and the news it missed.
    void announce(const View& view, View::Changes changes);
    // Says a moment that is no part of the view (the opponent joined, the connection went),
    // now or, while the window is not the active one, first thing when it is again.
    void say(const QString& words);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void notify(const QStringList& words);

    QWidget* window_;
    std::vector<Part> parts_;
    const std::optional<View>& shown_;
    View::Changes states_;      // the parts that are states rather than news
    View::Changes missedNews_;  // news that came while the window was not active
    QStringList missedWords_;   // and what was said meanwhile
    // Used in turn: a screen reader reads a notification's name when it comes to its event,
    // which may be after the next announcement; the one before keeps its words till then.
    std::array<QWidget*, 2> notifications_{};
    std::size_t next_ = 0;
};

}  // namespace dunivo::ui
