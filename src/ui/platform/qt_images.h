// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCursor>
#include <QIcon>
#include <QImage>

#include "surface/pixel_map.h"

namespace dunivo::ui {

// The core's pixel maps as Qt images, transparency kept.
QImage ToImage(const PixelMap& map);
QIcon WindowIconImage();
QCursor FieldCursorImage();

}  // namespace dunivo::ui
