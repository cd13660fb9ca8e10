// SPDX-License-Identifier: MIT
#include "controls/tpanel.h"

#include <QPainter>
#include <qdrawutil.h>

// Paints a bevelled panel from a few stored settings; each setter stores its value and schedules a
// repaint, and paintEvent() works from the outer edge inwards.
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
    m_borderWidth = width;
    update();
}

void TPanel::setCaption(const QString &caption)
{
    m_caption = caption;
    // The caption is only painted, so screen readers get it as the accessible name.
    setAccessibleName(caption);
    update();
}

void TPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QRect rect = this->rect();
    // Each bevel drawn shrinks the shared `rect`, so the order of calls matters: with bevel width
    // 1 and border 2, the inner bevel starts 3 pixels in.
    auto drawBevel = [&](Bevel bevel) {
        if (bevel == Bevel::None)
            return;
        qDrawShadePanel(&painter, rect, palette(), bevel == Bevel::Lowered, m_bevelWidth);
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
