// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

// A small HTTP proxy on 127.0.0.1 for the proxy tests: it passes a GET for
// an absolute address on, and opens a CONNECT tunnel, to the same port on
// 127.0.0.1 whatever the host's name (the tests' names resolve nowhere
// else), and notes the first line of each request it took. It runs in the
// test's thread, served by the update check's local event loop.
class TestProxy : public QObject
{
    Q_OBJECT
public:
    TestProxy();

    // "http://127.0.0.1:PORT", as a proxy variable takes it.
    QByteArray address() const;
    // "GET http://host:port/path HTTP/1.1", "CONNECT host:port HTTP/1.1", ...
    const QList<QByteArray> &requests() const { return m_requests; }

private:
    void serve(QTcpSocket *client);

    QTcpServer m_server;
    QList<QByteArray> m_requests;
};
