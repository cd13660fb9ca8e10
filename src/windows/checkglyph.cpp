// SPDX-License-Identifier: MIT
#include "windows/checkglyph.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Draws in a 16 by 16 coordinate space at either scale. The pixel ratio must be set before the
// painter opens: with scale 2 the pixmap has 32 by 32 pixels and the point (15, 4) lands on pixel
// (30, 8).
QPixmap drawCheck(const QColor &color, int scale)
{
    QPixmap pixmap(16 * scale, 16 * scale);
    pixmap.setDevicePixelRatio(scale);
    // A new pixmap's content is undefined until it is filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath mark;
    mark.moveTo(1.5, 8.5);
    mark.lineTo(4.5, 6.0);
    mark.lineTo(7.0, 9.0);
    mark.lineTo(13.0, 2.0);
    mark.lineTo(15.0, 4.0);
    mark.lineTo(7.0, 14.0);
    mark.closeSubpath();
    painter.fillPath(mark, color);
    return pixmap;
}

} // namespace

QIcon checkGlyph()
{
    // Drawn for plain and for doubled screens; the icon picks the sharper.
    QIcon icon;
    for (int scale : {1, 2}) {
        icon.addPixmap(drawCheck(QColor(220, 0, 0), scale), QIcon::Normal);
        icon.addPixmap(drawCheck(QColor(160, 160, 160), scale), QIcon::Disabled);
    }
    return icon;
}
