// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessible>
#include <QString>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

namespace dunivo::ui {

// Gives a widget the accessible role that tells a screen reader what it is, where its class
// alone would give a plain one (the strip of values is the window's status bar). Call it
// right after making the widget: Qt keeps the first accessible interface it made for it.
void SetAccessibleRole(QWidget* widget, QAccessible::Role role);

// Tells a screen reader what changed among some of the game's texts. Screen readers do not
// speak a label's text changes, but they speak a notification each time one appears: this
// widget is such a notification, and takes no room and draws nothing.
class Announcer : public QWidget {
public:
    struct Watched {
        QString meaning;  // said before the text; empty for a text that says what it is
        const std::string* text;
    };
    Announcer(std::vector<Watched> watched, QWidget* parent);

    // Says the watched texts that changed since the last call, in the order given, in one
    // notification. While the window is not the active one nothing is said: when it becomes
    // active again, after its start or after a dialog, all the watched texts are said.
    void announceChanges();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<Watched> watched_;
    std::vector<std::optional<std::string>> said_;
};

}  // namespace dunivo::ui
