// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "controls/controls.h"

namespace dunivo::ui {

// Shows the core's playfield image. It paints only what changed, and at most once a
// frame: a 1 ms flight timer must not mean a thousand paints a second.
class PlayfieldWidget : public QWidget {
public:
    PlayfieldWidget(PictureBox& field, QWidget* parent);

    // Schedules a repaint of what the core drew since the last call, and takes the pointer.
    void showChanges();
    // Runs once, from the event loop, after the field was first painted.
    void afterFirstFrame(std::function<void()> action) { afterFirstFrame_ = std::move(action); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void flush();

    PictureBox& field_;
    QImage image_;
    QElapsedTimer sinceFlush_;
    QTimer frame_;
    std::function<void()> afterFirstFrame_;
    MousePointer pointer_ = MousePointer::Default;
};

}  // namespace dunivo::ui
