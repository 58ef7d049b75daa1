// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controls/controls.h"
#include "state/variables.h"

namespace dunivo {

// The settings dialog's logic. A fresh one is made for every opening; the front end shows it
// and forwards the dialog's events. It reports back only through the three settings.
class SetupDialog {
public:
    explicit SetupDialog(GameStuff& settings);

    static constexpr int kTrackWidth = 237;  // the preview track's inside, in pixels

    ScrollBar scrSpeed{kFastestSpeed, kSlowestSpeed, 1, 5, 5};
    Label lblScroll{"0", 0};
    CheckBox chkFire;
    CheckBox chkNext;
    dunivo::Timer Timer;
    int Image1Left = -8;  // the preview ball's left edge on its track

    void Form_Load();
    void scrSpeed_Change();
    // The thumb is being dragged to `position`; the bar's value changes only on release.
    void scrSpeed_Scroll(int position);
    void Timer_Timer();
    void Command2_Click();  // OK
    void Command1_Click();  // Storno; also the close button

    bool Closed() const { return closed_; }

private:
    void ShowSpeed(int value);

    GameStuff& settings_;
    bool closed_ = false;
};

}  // namespace dunivo
