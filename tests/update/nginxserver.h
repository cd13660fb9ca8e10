// SPDX-License-Identifier: MIT
#pragma once

#include <QHash>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

// Debian's nginx as the update server, the test's own instance on
// 127.0.0.1 (tests/nginx/nginx_server.py says what it serves): plain http,
// https with a certificate of the test's own authority, and https with a
// self-signed, an expired and another host's certificate, and https with
// HTTP/2 ("http2").
class NginxServer
{
public:
    NginxServer();
    ~NginxServer();

    // Empty when nginx is running; else what went wrong.
    QString error() const { return m_error; }

    // `port`: "http", "https", "self-signed", "expired" or "wrong-host".
    QUrl url(const QString &port, const QString &path) const;
    // Puts a file where the servers serve it from, `path` as in a URL.
    bool serve(const QString &path, const QByteArray &content) const;
    // The test's authority, to be trusted by the test alone.
    QString authorityCertificate() const { return m_prefix.filePath("certificates/ca.pem"); }
    // The requests served so far: "PORT-NAME PATH STATUS".
    QStringList requests() const;
    // The same requests' protocols: "PORT-NAME PATH HTTP/1.1" (or HTTP/2.0).
    QStringList protocols() const;
    // Where the servers serve `path` from, as in a URL.
    QString filePath(const QString &path) const { return m_prefix.filePath(QStringLiteral("www") + path); }

private:
    QStringList logLines(const QString &log) const;

    QTemporaryDir m_prefix;
    QProcess m_process;
    QHash<QString, int> m_ports;
    QString m_error;
};
