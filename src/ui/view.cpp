// SPDX-License-Identifier: GPL-3.0-or-later
#include "view.h"

#include "players/phrases.h"

namespace dunivo::ui {

// Copies what the game shows into a View, so that two moments can be compared without the game. Of
// takes the copy, ChangesSince marks the parts that differ from the View shown before, and Text
// gives the words of a part that has some. The field stays outside that comparison: when touched
// it is either taken into the View or, if the caller does not want it yet, only flagged as held
// back.
View View::Of(Game& game, bool takeField) {
    View view;
    view.caption = game.Caption;
    view.endCaption = game.mnuEndCaption;
    view.angle = game.scrAngle.Value();
    view.power = game.scrPower.Value();
    for (std::size_t i = 0; i < kLabelCount; ++i) view.labels[i] = game.*kLabels[i];
    view.pointer = game.pctField.mousePointer;
    view.situation = SituationOf(game);
    view.lean = LeanPhrase(game.scrAngle.Value());
    view.newGame = {game.GamesStarted, NewGamePhrase(game.TwoPlayers)};
    view.shot = {game.LastShot.count, ShotPhrase(game.LastShot)};
    view.pause = {game.PauseToggles, PausePhrase(game.tmTimer.Enabled)};
    if (game.pctField.Touched()) {
        if (takeField)
            view.field = game.pctField.TakeDirty();
        else
            view.fieldHeldBack = true;
    }
    return view;
}

View::Changes View::ChangesSince(const std::optional<View>& shown) const {
    const View none;
    const View& before = shown ? *shown : none;
    Changes changes;
    changes[kCaption] = caption != before.caption;
    changes[kEndCaption] = endCaption != before.endCaption;
    changes[kAngleBar] = angle != before.angle;
    changes[kPowerBar] = power != before.power;
    changes[kPointer] = pointer != before.pointer;
    changes[kSituation] = situation != before.situation;
    changes[kLean] = lean != before.lean;
    // These three go by their counts, not their phrases: a shot that ends in the same words as the
    // last still counts as a change when its count goes from 4 to 5.
    changes[kNewGame] = newGame.count != before.newGame.count;
    changes[kShot] = shot.count != before.shot.count;
    changes[kPause] = pause.count != before.pause.count;
    for (std::size_t i = 0; i < kLabelCount; ++i) {
        changes[kLabelText + i] = labels[i].Caption != before.labels[i].Caption;
        changes[kLabelColour + i] = labels[i].ForeColor != before.labels[i].ForeColor;
    }
    // With nothing shown yet, a part equal to its default would look unchanged, so all but the
    // news is marked regardless.
    if (!shown)
        for (std::size_t part = 0; part < kParts; ++part)
            if (!IsNews(static_cast<Part>(part))) changes.set(part);
    return changes;
}

// Other than the five named here, the part must be a label's text, since it becomes an index:
// kLabelText + 2 reads labels[2]. The reference is into this View and lasts no longer than it.
const std::string& View::Text(Part part) const {
    switch (part) {
    case kSituation: return situation;
    case kLean: return lean;
    case kNewGame: return newGame.phrase;
    case kShot: return shot.phrase;
    case kPause: return pause.phrase;
    default: return labels[part - kLabelText].Caption;
    }
}

}  // namespace dunivo::ui
