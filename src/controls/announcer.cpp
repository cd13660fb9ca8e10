// SPDX-License-Identifier: MIT
#include "controls/announcer.h"

#include <QStringList>
#include <QTimer>

namespace controls {

Announcer::Announcer(QWidget *parent) : QWidget(parent), m_notification(new QWidget(this))
{
    setObjectName(QStringLiteral("Announcer"));
    m_notification->setObjectName(QStringLiteral("Announcement"));
    for (QWidget *part : {static_cast<QWidget *>(this), m_notification}) {
        part->setGeometry(0, 0, 0, 0);
        part->setFocusPolicy(Qt::NoFocus);
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    m_notification->hide();
}

void Announcer::announce(const QString &message, int place)
{
    if (message.isEmpty())
        return;
    if (m_pending.isEmpty())
        QTimer::singleShot(0, this, &Announcer::sayPending);
    m_pending.insert(place, message);
}

void Announcer::sayPending()
{
    m_message = QStringList(m_pending.values()).join(QStringLiteral(", "));
    m_pending.clear();
    // A screen reader hears a notification as it appears.
    m_notification->hide();
    m_notification->setAccessibleName(m_message);
    m_notification->show();
    emit said(m_message);
}

} // namespace controls
