// SPDX-License-Identifier: MIT
#include "controls/tspeedbutton.h"

#include <QEvent>
#include <QStyleOptionToolButton>
#include <QStylePainter>

TSpeedButton::TSpeedButton(QWidget *parent) : QToolButton(parent)
{
    // A click leaves the keyboard focus where it was, for instance in an edit field.
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
}

bool TSpeedButton::event(QEvent *event)
{
    // A disabled button falls through to QToolButton, so its shortcut never reaches click() here.
    if (event->type() == QEvent::Shortcut && isEnabled()) {
        click();
        // Returning true ends the handling; passing the event on as well would let Qt's own
        // animated click follow.
        return true;
    }
    return QToolButton::event(event);
}

void TSpeedButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // The constructor sets text-only style, so this plain path is taken until a caller sets both
    // an icon and the beside-icon style.
    if (option.toolButtonStyle != Qt::ToolButtonTextBesideIcon || option.icon.isNull()) {
        painter.drawComplexControl(QStyle::CC_ToolButton, option);
        return;
    }

    // The frame alone, then glyph and caption side by side in the middle.
    QStyleOptionToolButton frame = option;
    frame.text.clear();
    frame.icon = QIcon();
    painter.drawComplexControl(QStyle::CC_ToolButton, frame);

    const QSize glyph = option.iconSize;
    const int gap = 4;
    const int textWidth = option.fontMetrics.horizontalAdvance(option.text);
    // With a width of 100, a 16 pixel glyph and a 40 pixel text, left is (100 - 16 - 4 - 40) / 2 =
    // 20.
    const int left = (width() - glyph.width() - gap - textWidth) / 2;
    QPoint shift;
    if (option.state & (QStyle::State_Sunken | QStyle::State_On)) {
        shift = {style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                 style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this)};
    }
    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    const QRect glyphRect = QRect(QPoint(left, (height() - glyph.height()) / 2), glyph).translated(shift);
    painter.drawPixmap(glyphRect, option.icon.pixmap(glyph, devicePixelRatio(), mode));
    // QRect::right() is the last column inside the rectangle, hence the + 1. The glyph's rectangle
    // already carries the horizontal shift, so only the vertical one is added here.
    const QRect textRect = QRect(glyphRect.right() + 1 + gap, 0, textWidth, height()).translated(0, shift.y());
    painter.drawItemText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, option.palette, isEnabled(),
                         option.text, QPalette::ButtonText);
}
