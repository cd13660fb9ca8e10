// SPDX-License-Identifier: MIT
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace controls {

// Where a window of the given outer size (frame included) stands centred on
// the primary screen: half the free room on each side, truncated, and never
// above or left of the screen's corner.
QPoint screenCentrePosition(QSize outerSize);

// A top-level window's outer frame: its top-left corner and its size. These
// ask the platform window, which learns of the frame as soon as a window
// manager has framed it (the widget's own frame geometry can lag behind).
QPoint framePosition(const QWidget *window);
QSize frameSize(const QWidget *window);

// Moves a top-level window's outer frame to `position`.
void moveFrameTo(QWidget *window, QPoint position);

// Moves a top-level window so that its outer frame is centred on the
// primary screen.
void moveToScreenCentre(QWidget *window);

// Whether some part of a window with this outer frame would lie on one of
// the screens, where a person can reach it.
bool reachableOnSomeScreen(const QRect &frame);

// Whether the platform tells where a window is. A native Wayland window
// neither chooses nor learns its position.
bool platformReportsWindowPosition();

} // namespace controls
