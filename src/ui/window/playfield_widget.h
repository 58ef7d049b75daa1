// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCursor>
#include <QImage>
#include <QWidget>
#include <functional>

#include "controls/controls.h"

namespace dunivo::ui {

// Shows the core's playfield image. It paints only what changed; the window says what and
// when, at most once a frame: a 1 ms flight timer must not mean a thousand paints a second.
class PlayfieldWidget : public QWidget {
public:
    PlayfieldWidget(const PictureBox& field, QWidget* parent);

    // Takes the field's pixels in `changed` as they are now, and schedules their repaint.
    void showChanges(const DirtyRegion& changed);
    void showPointer(MousePointer pointer);
    // Runs once, from the event loop, after the field was first painted.
    void afterFirstFrame(std::function<void()> action) { afterFirstFrame_ = std::move(action); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QImage field_;  // the core's pixels as they are at any moment, not copied
    // The pixels as last taken, which every paint shows. A paint that read the core's pixels
    // could show a state newer than the last take, and the field, which reports only what
    // differs from that take, might never report it again: a shell would stay painted where
    // it had already gone.
    QImage shown_;
    // Made once: a cursor made afresh for every shot costs more than the shot's landing.
    const QCursor shellCursor_;
    std::function<void()> afterFirstFrame_;
};

}  // namespace dunivo::ui
