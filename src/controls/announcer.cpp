// SPDX-License-Identifier: MIT
#include "controls/announcer.h"

#include <QStringList>
#include <QTimer>

namespace controls {

namespace {

// Takes no room, no focus and no clicks.
void makeUnobtrusive(QWidget *widget)
{
    widget->setGeometry(0, 0, 0, 0);
    widget->setFocusPolicy(Qt::NoFocus);
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
}

} // namespace

Announcer::Announcer(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Announcer"));
    makeUnobtrusive(this);
    m_notification = newNotification();
}

QWidget *Announcer::newNotification()
{
    auto *notification = new QWidget(this);
    notification->setObjectName(QStringLiteral("Announcement"));
    makeUnobtrusive(notification);
    notification->hide();
    return notification;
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
    // A screen reader hears a notification as it appears. Each message
    // gets a notification of its own, and the one before goes: a screen
    // reader that reads an earlier appearance late then finds nothing,
    // instead of finding this message in it and saying it twice.
    QWidget *const previous = m_notification;
    m_notification = newNotification();
    m_notification->setAccessibleName(m_message);
    m_notification->show();
    delete previous;
    emit said(m_message);
}

} // namespace controls
