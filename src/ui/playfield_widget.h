#pragma once

#include <QImage>
#include <QWidget>

#include "surface/surface.h"

namespace dunivo::ui {

// Shows the core's playfield image. It paints only what changed, and repaints are
// coalesced by Qt, so a 1 ms flight timer does not mean a thousand paints a second.
class PlayfieldWidget : public QWidget {
public:
    PlayfieldWidget(Surface& surface, QWidget* parent);

    // Schedules a repaint of what the core drew since the last call, and takes the pointer.
    void showChanges();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Surface& surface_;
    QImage image_;
    MousePointer pointer_ = MousePointer::Default;
};

}  // namespace dunivo::ui
