// SPDX-License-Identifier: MIT
#pragma once

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QUrl>

// Stands in for the desktop's opener in a test: records the addresses that
// the program hands to QDesktopServices for the given schemes.
class OpenedLinks : public QObject
{
    Q_OBJECT
public:
    explicit OpenedLinks(const QStringList &schemes) : m_schemes(schemes)
    {
        for (const QString &scheme : m_schemes)
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~OpenedLinks() override
    {
        for (const QString &scheme : m_schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }

    QList<QUrl> links;

public slots:
    void open(const QUrl &link) { links << link; }

private:
    QStringList m_schemes;
};
