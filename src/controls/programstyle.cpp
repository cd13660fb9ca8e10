// SPDX-License-Identifier: MIT
#include "controls/programstyle.h"

#include <QIconEngine>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyleOption>

#include <algorithm>

namespace controls {

namespace {

// An icon that asks the style for the real one when it is first needed.
class DeferredIconEngine : public QIconEngine
{
public:
    // Only notes what to ask for; no image is read here.
    DeferredIconEngine(const QStyle *style, QStyle::StandardPixmap which) : m_style(style), m_which(which) {}

    // Like the other drawing and size queries, this goes through icon(), so whichever is called
    // first loads the image.
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    // Even this question loads the icon, as only the style can tell whether it has one.
    bool isNull() override { return icon().isNull(); }
    QString key() const override { return QStringLiteral("DeferredIconEngine"); }
    // A copy made before loading asks the style for itself; a later one takes the loaded icon
    // along.
    QIconEngine *clone() const override { return new DeferredIconEngine(*this); }

private:
    const QIcon &icon()
    {
        // The flag, not the icon, records that the style was asked, so a null icon is not asked
        // for again. If the style is gone before the first use, the icon stays null.
        if (!m_loaded && m_style) {
            m_icon = m_style->standardIcon(m_which);
            m_loaded = true;
        }
        return m_icon;
    }

    // Becomes null when the style is destroyed, as an icon can outlive it.
    QPointer<const QStyle> m_style;
    QStyle::StandardPixmap m_which;
    QIcon m_icon;
    bool m_loaded = false;
};

// A tick in the text's colour, filling most of `box`.
void drawTick(const QStyleOption &option, QPainter &painter)
{
    const QRectF box = QRectF(option.rect).adjusted(1, 1, -1, -1);
    const qreal w = box.width();
    const qreal h = box.height();
    QPainterPath tick;
    // Corners are fractions of the box, so the tick scales with it: in a 12 by 12 box it runs from
    // (2.16, 6.24) down to (5.04, 9.12) and up to (10.08, 2.88).
    tick.moveTo(box.left() + 0.18 * w, box.top() + 0.52 * h);
    tick.lineTo(box.left() + 0.42 * w, box.top() + 0.76 * h);
    tick.lineTo(box.left() + 0.84 * w, box.top() + 0.24 * h);
    const QColor colour = option.palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                     : QPalette::Text);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A seventh of the height, but at least 1.5: a height of 10 would give 1.43 and gets 1.5.
    painter.setPen(QPen(colour, std::max<qreal>(1.5, h / 7), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tick);
    painter.restore();
}

} // namespace

void ProgramStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                 const QWidget *widget) const
{
    // The widget tells a menu's indicator from an ordinary check box; with no widget given, the
    // cast yields null and the base style draws. An unticked item returns with nothing drawn.
    if (element == PE_IndicatorCheckBox && qobject_cast<const QMenu *>(widget)) {
        if (option->state & State_On)
            drawTick(*option, *painter);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

QIcon ProgramStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option, const QWidget *widget) const
{
    // The engine gets the base style, not this one, whose standardIcon would only hand back
    // another deferred icon. QIcon owns the engine.
    if (standardIcon == SP_ToolBarHorizontalExtensionButton || standardIcon == SP_ToolBarVerticalExtensionButton)
        return QIcon(new DeferredIconEngine(baseStyle(), standardIcon));
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}

} // namespace controls
