// SPDX-License-Identifier: GPL-3.0-or-later
#include "playfield_widget.h"

#include <QPaintEvent>
#include <QPainter>
#include <utility>

#include "qt_images.h"

namespace dunivo::ui {

namespace {
constexpr int kFrameMs = 16;
}

PlayfieldWidget::PlayfieldWidget(Surface& surface, QWidget* parent)
    : QWidget(parent),
      surface_(surface),
      // Wraps the core's pixels without copying them.
      image_(reinterpret_cast<const uchar*>(surface.Bits()), surface.Width(), surface.Height(), surface.Width() * 4,
             QImage::Format_RGB32) {
    setFixedSize(surface.Width(), surface.Height());
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    frame_.setSingleShot(true);
    frame_.setTimerType(Qt::PreciseTimer);
    connect(&frame_, &QTimer::timeout, this, &PlayfieldWidget::flush);
}

void PlayfieldWidget::flush() {
    update(pending_);
    pending_ = QRect();
    sinceFlush_.start();
}

void PlayfieldWidget::showChanges() {
    const PixelRect dirty = surface_.TakeDirty();
    if (!dirty.empty()) {
        pending_ |= QRect(dirty.left, dirty.top, dirty.right - dirty.left, dirty.bottom - dirty.top);
        // A change after a quiet spell shows at once (a key's barrel turn); changes that
        // come faster than the frame rate wait for the next frame and are shown together.
        const qint64 since = sinceFlush_.isValid() ? sinceFlush_.elapsed() : kFrameMs;
        if (since >= kFrameMs)
            flush();
        else if (!frame_.isActive())
            frame_.start(static_cast<int>(kFrameMs - since));
    }
    if (surface_.mousePointer != pointer_) {
        pointer_ = surface_.mousePointer;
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
    const QRect area = event->rect();
    painter.drawImage(area, image_, area);
    if (afterFirstFrame_) QTimer::singleShot(0, this, std::exchange(afterFirstFrame_, {}));
}

}  // namespace dunivo::ui
