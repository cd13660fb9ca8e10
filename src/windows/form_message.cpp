// SPDX-License-Identifier: MIT
#include "windows/form_message.h"

#include "controls/appearance.h"
#include "controls/placement.h"
#include "controls/tpanel.h"

Tform_Message::Tform_Message(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("form_Message"));
    setFixedSize(247, 58);
    panel_message = new TPanel(this);
    panel_message->setObjectName(QStringLiteral("panel_message"));
    // The fixed size is already in force here, so rect() is the full 247 by 58 and the panel
    // covers the window.
    panel_message->setGeometry(rect());
    panel_message->setFont(controls::sansSerifFont(13, true));
    panel_message->setCaption(QStringLiteral("panel_message"));
}

// The panel's caption is the only copy of the text, so this returns what is on display.
QString Tform_Message::message() const
{
    return panel_message->caption();
}

void Tform_Message::showMessage(const QString &text)
{
    panel_message->setCaption(text);
    if (!placed) {
        placed = true;
        controls::moveToScreenCentre(this);
    }
    show();
    activateWindow();
    // Paints now instead of waiting for the event loop, so the text appears even if the caller
    // carries on with blocking work.
    repaint();
}
