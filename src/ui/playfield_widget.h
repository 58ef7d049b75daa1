// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

#include "controls/controls.h"
#include "services/services.h"

namespace dunivo::ui {

// Shows the core's playfield image. It paints only what changed, and at most once a
// frame: a 1 ms flight timer must not mean a thousand paints a second. Frames are timed on
// `clock`, the game's own.
class PlayfieldWidget : public QWidget {
public:
    PlayfieldWidget(PictureBox& field, Clock& clock, QWidget* parent);

    // Schedules a repaint of what the core drew since the last call, and takes the pointer.
    void showChanges();
    // Runs once, from the event loop, after the field was first painted.
    void afterFirstFrame(std::function<void()> action) { afterFirstFrame_ = std::move(action); }
    // The timer that holds changes back until the next frame is due.
    QTimer& frameTimer() { return frame_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void flush();

    PictureBox& field_;
    Clock& clock_;
    QImage image_;
    std::optional<double> lastFlush_;  // on clock_
    QTimer frame_;
    std::function<void()> afterFirstFrame_;
    MousePointer pointer_ = MousePointer::Default;
};

}  // namespace dunivo::ui
