// SPDX-License-Identifier: MIT
#pragma once

#include <QMap>
#include <QString>
#include <QWidget>

namespace controls {

// Says short messages to a screen reader: the new result, the page just
// chosen. It is a status area that takes no room and no input, holding a
// notification that is made anew for each message; Orca speaks a
// notification as it appears, and inside a status area without the word
// "notification". (Qt 6.4 sends a changed name or description to screen
// readers as an object rather than as its text, so Orca cannot speak
// those.) Messages given while one event is handled are said together, in
// the order of their places; a later message for the same place replaces
// an earlier one not yet said.
class Announcer : public QWidget
{
    Q_OBJECT
public:
    explicit Announcer(QWidget *parent);

    void announce(const QString &message, int place = 0);
    // What the notification says now.
    QString message() const { return m_message; }

signals:
    // A message has just been put up for a screen reader to say.
    void said(const QString &message);

private:
    QWidget *newNotification();
    void sayPending();

    QWidget *m_notification;
    QMap<int, QString> m_pending;
    QString m_message;
};

} // namespace controls
