// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/setup_dialog.h"

#include <string>

namespace dunivo {

// Copies three settings into the dialog's controls and writes them back only on OK, so closing it
// any other way leaves them unchanged. Moving the bar and dragging its thumb both lead to
// ShowSpeed, which keeps the label and the preview's pace in step.
SetupDialog::SetupDialog(GameStuff& settings) : settings_(settings) {
    scrSpeed.Change = [this] { scrSpeed_Change(); };
}

void SetupDialog::Form_Load() {
    chkFire.Value = settings_.Pong;
    scrSpeed.Set(settings_.Speed);
    chkNext.Value = settings_.AutoNext;
    // Called directly because Set skips the change handler when the bar already holds this speed.
    ShowSpeed(scrSpeed.Value());
    Timer.Enabled = true;
}

void SetupDialog::ShowSpeed(int value) {
    lblScroll.Caption = std::to_string(value);
    Timer.Interval = value;
}

void SetupDialog::scrSpeed_Change() { ShowSpeed(scrSpeed.Value()); }

void SetupDialog::scrSpeed_Scroll(int position) { ShowSpeed(position); }

void SetupDialog::Timer_Timer() {
    Image1Left += 1;
    if (Image1Left > kTrackWidth) Image1Left = -9;
}

void SetupDialog::Command2_Click() {
    settings_.Pong = chkFire.Value;
    settings_.Speed = static_cast<std::uint8_t>(scrSpeed.Value());
    settings_.AutoNext = chkNext.Value;
    closed_ = true;
}

void SetupDialog::Command1_Click() { closed_ = true; }

}  // namespace dunivo
