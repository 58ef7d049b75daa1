// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QTimer>

class QCheckBox;
class QLabel;
class QScrollBar;

namespace dunivo {
class SetupDialog;
}

namespace dunivo::ui {

// The settings dialog on screen. Its logic is the core's SetupDialog; this window shows
// it and forwards the clicks, the bar and the preview timer's ticks.
class SetupDialogWindow : public QDialog {
public:
    // `rulesNote`, when not empty, says why the rules (Pong and Next) cannot be changed now:
    // in a network game they are the host's, and change only on its own turn.
    SetupDialogWindow(SetupDialog& dialog, QWidget* owner, const QString& rulesNote = {});

protected:
    void reject() override;  // Esc and the close button act as Storno

private:
    void showState();
    void closeIfDone();

    SetupDialog& dialog_;
    QScrollBar* speed_ = nullptr;
    QLabel* speedLabel_ = nullptr;
    QLabel* ball_ = nullptr;
    QCheckBox* pong_ = nullptr;
    QCheckBox* next_ = nullptr;
    QTimer preview_;
};

}  // namespace dunivo::ui
