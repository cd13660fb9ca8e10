#include "windows/checkglyph.h"

#include <QPainter>
#include <QPainterPath>

namespace {

QPixmap drawCheck(const QColor &color)
{
    QPixmap pixmap(16, 16);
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
    QIcon icon;
    icon.addPixmap(drawCheck(QColor(220, 0, 0)), QIcon::Normal);
    icon.addPixmap(drawCheck(QColor(160, 160, 160)), QIcon::Disabled);
    return icon;
}
