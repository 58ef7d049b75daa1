// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <optional>
#include <string>

#include "game.h"

namespace dunivo::ui {

// Everything the front end shows of the game, taken in one look after each entry and at
// each wake: the window's widgets, the announcer's words and the field's changed pixels.
// Compared with the view shown last, it says what differs; each reader takes its part of
// that, and none keeps a copy of its own.
struct View {
    // The strip's labels, in the order the window lays them out.
    static constexpr std::array kLabels{&Game::lblAngle,    &Game::lblAng, &Game::lblPower,     &Game::lblPow,
                                        &Game::lblRedScore, &Game::Label1, &Game::lblBlueScore, &Game::lblStat};
    static constexpr std::size_t kLabelCount = kLabels.size();

    // The parts that can differ from one view to the next.
    enum Part : std::size_t {
        kCaption,
        kEndCaption,
        kAngleBar,
        kPowerBar,
        kPointer,
        kSituation,
        kLean,
        kNewGame,
        kShot,
        kPause,
        kLabelText,                               // and the next kLabelCount, one a label
        kLabelColour = kLabelText + kLabelCount,  // likewise
        kParts = kLabelColour + kLabelCount,
    };
    using Changes = std::bitset<kParts>;

    // The part that stands for the text of `label`, one of kLabels.
    static constexpr Part textOf(Label Game::*label) {
        std::size_t i = 0;
        while (kLabels[i] != label) ++i;
        return static_cast<Part>(kLabelText + i);
    }
    // Whether a part is news rather than a state: news is said each time its count moves,
    // even in the same words.
    static constexpr bool isNews(Part part) { return part == kNewGame || part == kShot || part == kPause; }

    // Looks at the game. The field's changes since they were last taken are taken when
    // `takeField` says a frame may show them; otherwise they stay for a later look.
    static View of(Game& game, bool takeField);
    // What differs from `shown`, the view shown before; before the first, every state
    // differs, and news counts from none.
    Changes changesSince(const std::optional<View>& shown) const;
    // The words a screen reader says for a part: a label's text or a phrase. Not for the
    // caption, the bars or the pointer.
    std::string text(Part part) const;

    std::string caption;
    std::string endCaption;
    int angle = 0;
    int power = 0;
    std::array<Label, kLabelCount> labels;
    MousePointer pointer = MousePointer::Default;
    // What the announcer speaks from besides the labels and the angle.
    std::string situation;  // where the other tank stands, while a player is to play
    unsigned gamesStarted = 0;
    Flag twoPlayers = kFalse;
    ShotResult shot;  // with the count of flights ended
    unsigned pauseToggles = 0;
    bool flightGoesOn = false;  // the flight timer runs
    // The field's pixels that differ from what the screen last showed; empty when none do
    // or when they were left for a later frame.
    DirtyRegion field;
    bool fieldHeldBack = false;  // changes are waiting for a later frame
};

}  // namespace dunivo::ui
