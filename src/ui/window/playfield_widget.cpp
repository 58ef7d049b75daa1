// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/playfield_widget.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QTimer>
#include <utility>

#include "platform/qt_images.h"

namespace dunivo::ui {

// Paints the field from a private copy of the core's pixels. showChanges copies the changed
// rectangles from the live image into it and schedules a repaint, which paintEvent later serves
// from the copy alone. The live image wraps the core's buffer, so that buffer must stay in place
// while the widget lives.
PlayfieldWidget::PlayfieldWidget(const PictureBox& field, QWidget* parent)
    : QWidget(parent),
      field_(reinterpret_cast<const uchar*>(field.Bits()), field.Width(), field.Height(), field.Width() * 4,
             QImage::Format_RGB32),
      shown_(field_.copy()),
      shellCursor_(FieldCursorImage()) {
    setFixedSize(field.Width(), field.Height());
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

void PlayfieldWidget::showChanges(const DirtyRegion& changed) {
    QRegion region;
    // The right and bottom edges are exclusive: left 2 and right 5 make a width of 3.
    for (const PixelRect& r : changed.rects()) region += QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    QPainter taking(&shown_);
    for (const QRect& area : region) taking.drawImage(area, field_, area);
    update(region);
}

void PlayfieldWidget::showPointer(MousePointer pointer) {
    switch (pointer) {
    case MousePointer::Default: unsetCursor(); break;
    case MousePointer::Arrow: setCursor(Qt::ArrowCursor); break;
    case MousePointer::Custom: setCursor(shellCursor_); break;
    }
}

void PlayfieldWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // No smoothing: on a high-density screen every field pixel stays a crisp block.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (const QRect& area : event->region()) painter.drawImage(area, shown_, area);
    // The exchange empties the member before the action is queued, so later paints find nothing to
    // run.
    if (afterFirstFrame_) QTimer::singleShot(0, this, std::exchange(afterFirstFrame_, {}));
}

}  // namespace dunivo::ui
