// SPDX-License-Identifier: MIT
#include "mainwindow/pictures.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// The screens' sharpest pixel ratio, whole: pictures are drawn at it so that
// they stay crisp on a scaled screen.
int pictureScale()
{
    // Draws the program's small pictures in code with QPainter rather than loading image files.
    // The two icons start from canvas(), which gives a transparent pixmap at a whole-number pixel
    // ratio, so their drawing code works in layout units. The flag takes another path: it is
    // painted flat into one image, then copied column by column into a second image with a shift
    // and a shade, and the pole is drawn last. The application object must exist first, as its
    // pixel ratio is read here.
    return std::max(1, static_cast<int>(std::ceil(qApp->devicePixelRatio())));
}

// A transparent picture of `width` x `height` pixels as laid out, drawn in
// those units at the screens' pixel ratio.
QPixmap canvas(int width, int height)
{
    // A screen ratio of 1.5 is rounded up to 2, so a 32 x 32 picture gets 64 x 64 real pixels.
    const int scale = pictureScale();
    QPixmap pixmap(width * scale, height * scale);
    // Set before a painter is opened on the pixmap, so that the painter's coordinates are layout
    // units.
    pixmap.setDevicePixelRatio(scale);
    // A new pixmap has undefined contents, so it must be cleared before it is drawn on.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

} // namespace

QPixmap bannerIcon()
{
    QPixmap pixmap = canvas(32, 32);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);

    // Ruler with tick marks.
    painter.setPen(QPen(QColor(0, 0, 128), 1));
    painter.setBrush(QColor(255, 215, 0));
    // The half units centre the one-unit pen on whole pixels, which keeps the outline sharp under
    // antialiasing.
    painter.drawRect(QRectF(1.5, 18.5, 29, 11));
    for (int x = 4; x <= 28; x += 3) {
        // Long and short ticks alternate: 4, 10, 16, 22 and 28 get length 6, and 7, 13, 19 and 25
        // get length 3.
        const double length = (x - 4) % 6 == 0 ? 6 : 3;
        painter.drawLine(QPointF(x + 0.5, 18.5), QPointF(x + 0.5, 18.5 + length));
    }

    // Two-way arrow above it.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(220, 0, 0));
    QPainterPath arrow;
    arrow.moveTo(2, 9);
    arrow.lineTo(9, 3);
    arrow.lineTo(9, 7);
    arrow.lineTo(23, 7);
    arrow.lineTo(23, 3);
    arrow.lineTo(30, 9);
    arrow.lineTo(23, 15);
    arrow.lineTo(23, 11);
    arrow.lineTo(9, 11);
    arrow.lineTo(9, 15);
    arrow.closeSubpath();
    painter.drawPath(arrow);
    return pixmap;
}

QPixmap mailIcon()
{
    QPixmap pixmap = canvas(32, 32);
    QPainter painter(&pixmap);
    painter.setPen(QPen(QColor(0, 0, 128), 1));
    painter.setBrush(QColor(255, 255, 255));
    painter.drawRect(QRect(2, 7, 27, 18));
    // The first pair of lines forms the flap, meeting near the middle; the second pair runs up
    // from the lower corners to the folds.
    painter.drawLine(2, 7, 15, 17);
    painter.drawLine(29, 7, 16, 17);
    painter.drawLine(2, 25, 12, 15);
    painter.drawLine(29, 25, 19, 15);
    painter.fillRect(QRect(23, 9, 4, 5), QColor(255, 0, 0)); // the stamp
    return pixmap;
}

namespace {

// The Union flag, flat.
QImage flatUnionFlag(int width, int height)
{
    QImage flag(width, height, QImage::Format_ARGB32_Premultiplied);
    flag.fill(QColor(0, 0, 128));
    QPainter painter(&flag);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor white(255, 255, 255);
    const QColor red(220, 0, 0);
    // The other widths derive from this one. For a height of 30 it is 6: white diagonals of 6 with
    // red ones of 2 on top, then a white cross of 10 with a red one of 6, which leaves a white
    // edge of 2 on either side.
    const double stripe = height / 5.0;
    painter.setPen(QPen(white, stripe, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(0, 0), QPointF(width, height));
    painter.drawLine(QPointF(0, height), QPointF(width, 0));
    painter.setPen(QPen(red, stripe / 3, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(0, 0), QPointF(width, height));
    painter.drawLine(QPointF(0, height), QPointF(width, 0));
    // The upright cross is painted after the diagonals because it has to cover them where they
    // meet.
    painter.fillRect(QRectF(0, (height - stripe * 5 / 3) / 2, width, stripe * 5 / 3), white);
    painter.fillRect(QRectF((width - stripe * 5 / 3) / 2, 0, stripe * 5 / 3, height), white);
    painter.fillRect(QRectF(0, (height - stripe) / 2, width, stripe), red);
    painter.fillRect(QRectF((width - stripe) / 2, 0, stripe, height), red);
    return flag;
}

} // namespace

QPixmap unionFlag()
{
    const int scale = pictureScale();
    QImage picture(68 * scale, 50 * scale, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    // The flag waves: each column drops along a sine, the farther from the
    // pole, the more.
    const QImage flag = flatUnionFlag(58 * scale, 30 * scale);
    for (int column = 0; column < flag.width(); ++column) {
        const double x = double(column) / scale;
        // The sine part is always smaller than the steady slope x / 12, so the drop is never
        // negative. It stays below 8 units, so the lowest row lands at about 3 + 30 + 8 = 41,
        // inside the height of 50.
        const double drop = 3.0 * std::sin(x / 9.0) * x / 58 + x / 12.0;
        // The shade runs from 18 to -18, so the factor given to lighter() lies between 118 and 82;
        // below 100 it darkens, which makes the folds.
        const int shade = static_cast<int>(std::lround(18 * std::cos(x / 9.0)));
        const int down = static_cast<int>(std::lround(drop * scale));
        for (int row = 0; row < flag.height(); ++row) {
            QColor c = flag.pixelColor(column, row);
            c = c.lighter(100 + shade);
            picture.setPixelColor(8 * scale + column, 3 * scale + row + down, c);
        }
    }
    // The loop above counts in real pixels. From here on the painter works in layout units, so the
    // pole needs no scaling.
    picture.setDevicePixelRatio(scale);
    QPainter painter(&picture);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(120, 80, 40));
    painter.drawRect(QRect(4, 1, 3, 49)); // the pole
    painter.setBrush(QColor(200, 170, 40));
    painter.drawEllipse(QRect(3, 0, 5, 4)); // its knob
    // The painter must let go of the image before the image is converted.
    painter.end();
    return QPixmap::fromImage(picture);
}
