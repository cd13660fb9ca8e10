// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

#include <functional>

// A small HTTP/1.1 server on 127.0.0.1 for the update tests, able to
// misbehave on purpose. It runs in the test's thread: the update check's
// local event loop serves it.
class TestHttpServer : public QObject
{
    Q_OBJECT
public:
    struct Response {
        QByteArray status = "200 OK";
        QList<QByteArray> headers; // "Name: value" lines sent as they are
        QByteArray body;
        bool lengthHeader = true; // add "Content-Length" with the body's size
        bool neverAnswer = false; // read the request and stay silent
        int trickleMs = 0; // send the body a byte at a time, this far apart
        qsizetype cutAfter = -1; // close the connection after this many body bytes
        qsizetype stallAfter = -1; // send this many body bytes, then nothing more, the connection open
        std::function<void()> onRequest; // runs when the request has been read
    };

    TestHttpServer();

    QUrl url(const QString &path) const;
    void route(const QString &path, const Response &response);
    // Request heads received, in order ("GET /path HTTP/1.1\r\nHeader: ...").
    const QList<QByteArray> &requests() const { return m_requests; }
    QList<QByteArray> requestedPaths() const;

private:
    void serve(class QTcpSocket *socket);
    void respond(QTcpSocket *socket, const QByteArray &path);

    QTcpServer m_server;
    QHash<QByteArray, Response> m_routes;
    QList<QByteArray> m_requests;
};
