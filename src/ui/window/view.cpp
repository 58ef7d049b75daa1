// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/view.h"

#include "players/phrases.h"

namespace dunivo::ui {

View View::of(Game& game, bool takeField) {
    View view;
    view.caption = game.Caption;
    view.endCaption = game.mnuEndCaption;
    view.angle = game.scrAngle.Value();
    view.power = game.scrPower.Value();
    for (std::size_t i = 0; i != kLabelCount; ++i) view.labels[i] = game.*kLabels[i];
    view.pointer = game.pctField.mousePointer;
    view.situation = SituationOf(game);
    view.gamesStarted = game.GamesStarted;
    view.twoPlayers = game.TwoPlayers;
    view.shot = game.LastShot;
    view.pauseToggles = game.PauseToggles;
    view.flightGoesOn = game.tmTimer.Enabled;
    // Asked first, so fieldHeldBack is set only when there are pixels waiting. An untouched field
    // leaves `field` empty and the flag false, whatever takeField says.
    if (game.pctField.Touched()) {
        if (takeField)
            view.field = game.pctField.TakeDirty();
        else
            view.fieldHeldBack = true;
    }
    return view;
}

// With no view shown yet, the comparison runs against a default View, whose counts are 0, so a
// first look at gamesStarted 1 already reports kNewGame.
View::Changes View::changesSince(const std::optional<View>& shown) const {
    const View none;
    const View& before = shown ? *shown : none;
    Changes changes;
    changes[kCaption] = caption != before.caption;
    changes[kEndCaption] = endCaption != before.endCaption;
    changes[kAngleBar] = angle != before.angle;
    changes[kPowerBar] = power != before.power;
    changes[kPointer] = pointer != before.pointer;
    changes[kSituation] = situation != before.situation;
    // The phrases are compared, not the angles: a move that keeps the same phrase sets kAngleBar
    // but not kLean.
    changes[kLean] = LeanPhrase(angle) != LeanPhrase(before.angle);
    changes[kNewGame] = gamesStarted != before.gamesStarted;
    changes[kShot] = shot.count != before.shot.count;
    changes[kPause] = pauseToggles != before.pauseToggles;
    for (std::size_t i = 0; i != kLabelCount; ++i) {
        // Label i owns two bits: with 8 labels, label 2 has its text at 12 and its colour at 20.
        changes[kLabelText + i] = labels[i].Caption != before.labels[i].Caption;
        changes[kLabelColour + i] = labels[i].ForeColor != before.labels[i].ForeColor;
    }
    // A state that happens to equal its default, such as an angle of 0, would otherwise never be
    // shown the first time. News is skipped, so a count still at 0 announces nothing.
    if (!shown)
        for (std::size_t part = 0; part < kParts; ++part)
            if (!isNews(static_cast<Part>(part))) changes.set(part);
    return changes;
}

std::string View::text(Part part) const {
    switch (part) {
    case kSituation: return situation;
    case kLean: return LeanPhrase(angle);
    case kNewGame: return NewGamePhrase(twoPlayers);
    case kShot: return ShotPhrase(shot);
    case kPause: return PausePhrase(flightGoesOn);
    // Only the label text parts may come here, since the subtraction is the index into labels; a
    // colour part would run past its end.
    default: return labels[part - kLabelText].Caption;
    }
}

}  // namespace dunivo::ui
