// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "commands/setup_dialog.h"
#include "window/setup_dialog_window.h"

namespace dunivo::test {

// find() compares whole strings, so a caption passed to it must equal the control's text character
// for character, accents included.
constexpr const char* kPongCaption =
    "Při zalétnutí střely za okraj obrazovky přenést tuto střelu na druhý okraj obrazovky";
constexpr const char* kNextCaption = "Automaticky odstartovat další hru";

// The settings dialog's window around a loaded core dialog, and its controls found by what
// they show.
class OpenDialog : public ::testing::Test {
protected:
    // The settings are filled in before the core dialog is built on them, and that dialog is
    // loaded before the window wraps it. Until this has run, window is null and none of the
    // lookups below may be called.
    void Open(std::uint8_t speed = 10, std::uint8_t pong = 0, std::uint8_t autoNext = 0, QWidget* owner = nullptr) {
        settings.Speed = speed;
        settings.Pong = pong;
        settings.AutoNext = autoNext;
        dialog = std::make_unique<SetupDialog>(settings);
        dialog->Form_Load();
        window = std::make_unique<ui::SetupDialogWindow>(*dialog, owner);
    }

    // Returns the first match among all descendants. A miss is recorded as a non-fatal failure, so
    // the test runs on with a null pointer.
    template <typename W>
    W* find(const QString& text) const {
        for (W* w : window->findChildren<W*>()) {
            // QGroupBox has title() but no text(), so the branch must be settled at compile time.
            if constexpr (std::is_same_v<W, QGroupBox>) {
                if (w->title() == text) return w;
            } else {
                if (w->text() == text) return w;
            }
        }
        ADD_FAILURE() << "no control showing " << text.toStdString();
        return nullptr;
    }
    QScrollBar* bar() const { return window->findChild<QScrollBar*>(); }
    // The ball is recognised as the first label with a picture; unlike find(), a miss gives null
    // without failing the test.
    QLabel* ball() const {
        for (QLabel* label : window->findChildren<QLabel*>())
            if (!label->pixmap().isNull()) return label;
        return nullptr;
    }
    // Looked up by object name, since a timer shows no text.
    QTimer* preview() const { return window->findChild<QTimer*>("Timer"); }
    // The first box, whose caption is a label of its own.
    QCheckBox* pongBox() const {
        for (QCheckBox* box : window->findChildren<QCheckBox*>())
            if (box->text().isEmpty()) return box;
        return nullptr;
    }

    // Members are destroyed in reverse order: the window goes before the dialog it refers to, and
    // the dialog before these settings.
    GameStuff settings;
    std::unique_ptr<SetupDialog> dialog;
    std::unique_ptr<ui::SetupDialogWindow> window;
};

// The dialog with a way to its wrapped caption and a key for its focused control.
class DialogLayout : public OpenDialog {
protected:
    QLabel* pongCaption() const {
        for (QLabel* label : window->findChildren<QLabel*>())
            if (label->wordWrap()) return label;
        ADD_FAILURE() << "no wrapped caption";
        return nullptr;
    }
    void press(int key) const {
        // sendEvent delivers before it returns, so the event can live on the stack. Some control
        // must already have the focus.
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(window->focusWidget(), &event);
    }
};

}  // namespace dunivo::test
