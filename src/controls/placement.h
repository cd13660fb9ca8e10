#pragma once

#include <QPoint>
#include <QSize>

class QWidget;

namespace controls {

// Where a window of the given outer size (frame included) stands centred on
// the primary screen: half the free room on each side, truncated, and never
// above or left of the screen's corner.
QPoint screenCentrePosition(QSize outerSize);

// Moves a top-level window so that its outer frame is centred on the
// primary screen.
void moveToScreenCentre(QWidget *window);

} // namespace controls
