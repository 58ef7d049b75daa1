// SPDX-License-Identifier: GPL-3.0-or-later
#include "playfield_widget.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <utility>

#include "qt_images.h"

namespace dunivo::ui {

namespace {
constexpr int kFrameMs = 16;
}

PlayfieldWidget::PlayfieldWidget(PictureBox& field, Clock& clock, QWidget* parent)
    : QWidget(parent),
      field_(field),
      clock_(clock),
      // Wraps the core's pixels without copying them.
      image_(reinterpret_cast<const uchar*>(field.Bits()), field.Width(), field.Height(), field.Width() * 4,
             QImage::Format_RGB32) {
    setFixedSize(field.Width(), field.Height());
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    frame_.setSingleShot(true);
    frame_.setTimerType(Qt::PreciseTimer);
    connect(&frame_, &QTimer::timeout, this, &PlayfieldWidget::flush);
}

void PlayfieldWidget::flush() {
    const DirtyRegion dirty = field_.TakeDirty();
    QRegion changed;
    for (const PixelRect& r : dirty.rects()) changed += QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    if (changed.isEmpty()) return;
    update(changed);
    lastFlush_ = clock_.Monotonic();
}

void PlayfieldWidget::showChanges() {
    if (field_.Touched()) {
        // A change after a quiet spell shows at once (a key's barrel turn); changes that
        // come faster than the frame rate wait for the next frame and are shown together.
        // Pixels drawn again as they were are sorted out when the frame takes the changes.
        // Whole milliseconds since the last frame; the microsecond allows for the clock's rounding.
        const qint64 since =
            lastFlush_ ? static_cast<qint64>((clock_.Monotonic() - *lastFlush_) * 1000 + 1e-3) : kFrameMs;
        if (since >= kFrameMs)
            flush();
        else if (!frame_.isActive())
            frame_.start(static_cast<int>(kFrameMs - since));
    }
    if (field_.mousePointer != pointer_) {
        pointer_ = field_.mousePointer;
        switch (pointer_) {
        case MousePointer::Default: unsetCursor(); break;
        case MousePointer::Arrow: setCursor(Qt::ArrowCursor); break;
        case MousePointer::Custom: setCursor(FieldCursorImage()); break;
        }
    }
}

void PlayfieldWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // No smoothing: on a high-density screen every field pixel stays a crisp block.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (const QRect& area : event->region()) painter.drawImage(area, image_, area);
    if (afterFirstFrame_) QTimer::singleShot(0, this, std::exchange(afterFirstFrame_, {}));
}

}  // namespace dunivo::ui
