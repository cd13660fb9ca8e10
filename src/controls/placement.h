// SPDX-License-Identifier: MIT
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

class QWidget;

namespace controls {

// Where a window of the given outer size (frame included) stands centred on
// the primary screen: half the free room on each side, truncated, and never
// above or left of the screen's corner.
QPoint screenCentrePosition(QSize outerSize);

// The same for a shown window: where the window manager states its frame
// in device pixels (X11), by centredFramePosition(), else by its outer size.
QPoint screenCentrePosition(const QWidget *window);

// Where a frame's top-left corner goes (in logical pixels, the frame's
// sides rounded up to whole ones as by frameMargins()) to centre it on
// `screen` (logical), for an inner window of `inner` logical pixels whose
// frame has the sides `deviceFrame` in device pixels, `ratio` of them to a
// logical pixel: the frame's gaps, counted in device pixels, are as equal
// as logical positions allow (each within one device pixel of half the
// free room), and never negative on the top and left. At a ratio of 1 this
// is half the free room on each side, truncated.
QPoint centredFramePosition(QRect screen, QSize inner, QMargins deviceFrame, qreal ratio);

// Where a window's outer frame of `outerSize` opens from `position` so that
// all of it lies within `available`: where it already does, at `position`;
// else moved in along each direction just far enough. In a direction where
// the frame is larger than the area, at the area's left or top edge, so that
// its title bar and top-left corner stay reachable.
QPoint fittedPosition(QPoint position, QSize outerSize, QRect available);

// The same for an inner window of `inner` logical pixels whose frame has
// the sides `deviceFrame` in device pixels, `ratio` of them to a logical
// pixel, on a screen scaled about `origin`: moved a pixel further in where
// the rounding between the two units would leave the frame's far edge a
// device pixel past the area's (the logical area is the device one divided
// by the ratio and rounded, and may be the larger).
QPoint fittedFramePosition(QPoint position, QSize inner, QMargins deviceFrame, QRect available, QPoint origin,
                           qreal ratio);

// The same for a window, with its frame as far as it is known.
QPoint fittedPosition(const QWidget *window, QPoint position, QRect available, QPoint origin);

// The width of a top-level window's frame on each side, once it is known,
// in logical pixels like the window's geometry in Qt. On X11 a window
// manager that states the frame (_NET_FRAME_EXTENTS, in device pixels,
// rounded up here to whole logical pixels) is asked: until it has framed
// the window there is nothing to know (Qt's own answer then comes from the
// windows' tree, where an unfinished frame gives nonsense); without one, or
// elsewhere, the platform window tells.
std::optional<QMargins> frameMargins(const QWidget *window);

// A top-level window's outer frame: its top-left corner and its size, from
// the frame's margins where they are known (else the inner window's).
QPoint framePosition(const QWidget *window);
QSize frameSize(const QWidget *window);

// Moves a top-level window's outer frame to `position`.
void moveFrameTo(QWidget *window, QPoint position);

// Moves a top-level window so that its outer frame is centred on the
// primary screen.
void moveToScreenCentre(QWidget *window);

// Whether a person can take a window whose outer frame has its top-left
// corner at `framePosition` and is `outerWidth` wide by its title bar: the
// frame's top 20 rows lie on one screen over 100 pixels of their width (or
// all of it, for a narrower frame). Any coordinates, without overflow.
bool titleBarOnSomeScreen(QPoint framePosition, int outerWidth);

// Whether the platform tells where a window is. A native Wayland window
// neither chooses nor learns its position.
bool platformReportsWindowPosition();

} // namespace controls
