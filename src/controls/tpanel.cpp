// SPDX-License-Identifier: MIT
#include "controls/tpanel.h"

#include <QEvent>
#include <QPainter>
#include <QRegion>
#include <qdrawutil.h>

// Paints a panel's bevels, border and caption, and holds the children given to place() inside its
// client area. The border width is kept twice: m_borderWidth serves the painting, while the
// contents margins give clientRect() its result. An event filter on the placed children and the
// panel's own resizeEvent() both lead to clipToClientArea(), which masks whatever sticks out.
TPanel::TPanel(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
}

void TPanel::setBevelOuter(Bevel bevel)
{
    m_outer = bevel;
    update();
}

void TPanel::setBevelInner(Bevel bevel)
{
    m_inner = bevel;
    update();
}

void TPanel::setBevelWidth(int width)
{
    m_bevelWidth = width;
    update();
}

void TPanel::setBorderWidth(int width)
{
    const int shift = width - m_borderWidth;
    m_borderWidth = width;
    // The margins change before the loop because clipToClientArea() reads them through
    // clientRect(). Going from 2 to 5 then shifts each placed child by 3.
    setContentsMargins(width, width, width, width);
    // Children already placed keep their place in the client area.
    for (QWidget *child : std::as_const(m_placed)) {
        if (child) {
            child->move(child->pos() + QPoint(shift, shift));
            clipToClientArea(child);
        }
    }
    update();
}

void TPanel::place(QWidget *child, const QRect &rect)
{
    Q_ASSERT(child->parentWidget() == this);
    // Pointers to destroyed children have turned null and are dropped here. A child placed again
    // is not listed twice.
    m_placed.removeAll(nullptr);
    if (!m_placed.contains(child)) {
        m_placed.append(child);
        child->installEventFilter(this);
    }
    child->setGeometry(rect.translated(clientRect().topLeft()));
    clipToClientArea(child);
}

// Only the part of a child inside the client area shows and takes the mouse.
void TPanel::clipToClientArea(QWidget *child) const
{
    // The client area in the child's own coordinates, as setMask() expects.
    const QRect inside = clientRect().translated(-child->pos());
    if (inside.contains(child->rect()))
        child->clearMask();
    else
        child->setMask(QRegion(inside.intersected(child->rect())));
}

bool TPanel::eventFilter(QObject *watched, QEvent *event)
{
    // A child since moved to another parent still has this filter but is left alone.
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && watched->parent() == this)
        clipToClientArea(static_cast<QWidget *>(watched));
    return QWidget::eventFilter(watched, event);
}

void TPanel::resizeEvent(QResizeEvent *event)
{
    for (QWidget *child : std::as_const(m_placed)) {
        if (child)
            clipToClientArea(child);
    }
    QWidget::resizeEvent(event);
}

void TPanel::setCaption(const QString &caption)
{
    m_caption = caption;
    setAccessibleName(caption);
    update();
}

void TPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QRect rect = this->rect();
    auto drawBevel = [&](Bevel bevel) {
        if (bevel == Bevel::None)
            return;
        qDrawShadePanel(&painter, rect, palette(), bevel == Bevel::Lowered, m_bevelWidth);
        // The next bevel is drawn inside this one: with width 1 and border 3, the inner bevel
        // starts 4 pixels in.
        rect.adjust(m_bevelWidth, m_bevelWidth, -m_bevelWidth, -m_bevelWidth);
    };
    drawBevel(m_outer);
    rect.adjust(m_borderWidth, m_borderWidth, -m_borderWidth, -m_borderWidth);
    drawBevel(m_inner);
    if (!m_caption.isEmpty()) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, m_caption);
    }
}
