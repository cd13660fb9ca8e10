// SPDX-License-Identifier: MIT
#include "testhttpserver.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

// Listens on a free local port, collects each request up to its blank line, records the head and
// answers with the Response registered for its path, faults included. Signals drive all of it, so
// requests are answered only while the event loop of this object's thread runs. A route is looked
// up when the request arrives and must be registered by then.
TestHttpServer::TestHttpServer()
{
    m_server.listen(QHostAddress::LocalHost);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection())
            serve(socket);
    });
}

QUrl TestHttpServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
}

void TestHttpServer::route(const QString &path, const Response &response)
{
    m_routes.insert(path.toUtf8(), response);
}

QList<QByteArray> TestHttpServer::requestedPaths() const
{
    QList<QByteArray> paths;
    for (const QByteArray &head : m_requests)
        paths << head.split(' ').value(1);
    return paths;
}

void TestHttpServer::serve(QTcpSocket *socket)
{
    // Qt makes the socket a child of m_server; from here it belongs to this object until its
    // disconnection deletes it.
    socket->setParent(this);
    // Lives as long as the socket's connection that holds it.
    auto received = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, received] {
        *received += socket->readAll();
        // A head may arrive in pieces, so the bytes add up over several signals until the blank
        // line is there.
        const qsizetype end = received->indexOf("\r\n\r\n");
        if (end < 0 || received->isEmpty())
            return;
        const QByteArray head = received->left(end);
        received->clear();
        m_requests << head;
        respond(socket, head.split(' ').value(1));
    });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

void TestHttpServer::respond(QTcpSocket *socket, const QByteArray &path)
{
    // This is a copy: a route that onRequest changes counts from the next request on. The path
    // must match exactly, query included.
    Response response = m_routes.value(path, Response{"404 Not Found", {}, "<html>Not found</html>"});
    if (response.onRequest)
        response.onRequest();
    if (response.neverAnswer)
        return;
    QByteArray head = "HTTP/1.1 " + response.status + "\r\nConnection: close\r\n";
    for (const QByteArray &header : response.headers)
        head += header + "\r\n";
    // The length is that of the whole body even when less is sent: 10 bytes with cutAfter 4
    // announce 10, send 4 and close.
    if (response.lengthHeader)
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += "\r\n";
    socket->write(head);

    QByteArray body = response.body;
    // Stalling wins over cutAfter and trickleMs; 0 sends the head alone.
    if (response.stallAfter >= 0) {
        socket->write(body.left(response.stallAfter));
        return;
    }
    if (response.cutAfter >= 0)
        body.truncate(response.cutAfter);
    if (response.trickleMs <= 0) {
        socket->write(body);
        // Qt sends the bytes still waiting to be written before it closes the connection.
        socket->disconnectFromHost();
        return;
    }
    // As a child of the socket, the timer goes when the socket does.
    auto *timer = new QTimer(socket);
    auto sent = std::make_shared<qsizetype>(0);
    QPointer<QTcpSocket> guard(socket);
    connect(timer, &QTimer::timeout, socket, [guard, timer, body, sent] {
        if (!guard)
            return;
        // The close takes a tick of its own: 3 bytes at 10 ms apart end after about 40 ms.
        if (*sent >= body.size()) {
            timer->stop();
            guard->disconnectFromHost();
            return;
        }
        guard->write(body.mid((*sent)++, 1));
    });
    timer->start(response.trickleMs);
}
