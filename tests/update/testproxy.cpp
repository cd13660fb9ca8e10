// SPDX-License-Identifier: MIT
#include "testproxy.h"

#include <QTcpSocket>
#include <QUrl>

#include <memory>

namespace {

// Passes what either side sends to the other, and closes each once the
// other has closed.
void pipe(QTcpSocket *client, QTcpSocket *upstream)
{
    // readAll() empties the sender's buffer even when the other side is not connected; those bytes
    // are dropped.
    const auto pass = [](QTcpSocket *from, QTcpSocket *to) {
        const QByteArray data = from->readAll();
        if (to->state() == QAbstractSocket::ConnectedState)
            to->write(data);
    };
    // Each side is the context of the other's signal, so the connection goes when either socket is
    // deleted and no lambda runs with a dangling pointer.
    QObject::connect(client, &QTcpSocket::readyRead, upstream, [=] { pass(client, upstream); });
    QObject::connect(upstream, &QTcpSocket::readyRead, client, [=] { pass(upstream, client); });
    QObject::connect(upstream, &QTcpSocket::disconnected, client, [=] {
        // The server's last bytes go first: disconnectFromHost() still sends what was written
        // before it closes.
        pass(upstream, client);
        client->disconnectFromHost();
    });
    QObject::connect(client, &QTcpSocket::disconnected, upstream, &QTcpSocket::disconnectFromHost);
}

} // namespace

TestProxy::TestProxy()
{
    // Without a port given the system picks a free one, which address() reports.
    m_server.listen(QHostAddress::LocalHost);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection())
            serve(socket);
    });
}

QByteArray TestProxy::address() const
{
    return "http://127.0.0.1:" + QByteArray::number(m_server.serverPort());
}

void TestProxy::serve(QTcpSocket *client)
{
    client->setParent(this);
    // The upstream socket is made a child of this one, so it is deleted along with it.
    connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    // The head may arrive in several reads, so its buffer has to outlive each call of the lambda.
    auto received = std::make_shared<QByteArray>();
    // The lambda must end its own connection, whose handle exists only after connect() returns;
    // the shared pointer is filled in then.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(client, &QTcpSocket::readyRead, this, [this, client, received, connection] {
        *received += client->readAll();
        const qsizetype end = received->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        disconnect(*connection);
        QList<QByteArray> lines = received->left(end).split('\n');
        // Bytes already read beyond the blank line, such as a request's body, are sent on by hand,
        // as pipe() only sees what is read later.
        const QByteArray rest = received->mid(end + 4);
        const QByteArray requestLine = lines.takeFirst().trimmed();
        m_requests << requestLine;
        const QList<QByteArray> parts = requestLine.split(' ');
        if (parts.size() != 3) {
            client->disconnectFromHost();
            return;
        }
        auto *upstream = new QTcpSocket(client);
        if (parts[0] == "CONNECT") {
            // With "//" in front, "name.test:8443" is read as host and port; without it the name
            // would pass for a scheme.
            const QUrl target(QStringLiteral("//") + QString::fromLatin1(parts[1]));
            connect(upstream, &QTcpSocket::connected, client, [client, upstream, rest] {
                client->write("HTTP/1.1 200 Connection established\r\n\r\n");
                upstream->write(rest);
                pipe(client, upstream);
            });
            upstream->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(target.port()));
        } else {
            const QUrl target(QString::fromLatin1(parts[1]));
            QByteArray head = parts[0] + ' ' + target.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority) + ' '
                              + parts[2] + "\r\n";
            for (const QByteArray &line : lines) {
                // Headers for the proxy itself stay here. The lines still end in "\r" from the
                // split, hence the trimming before "\r\n" is added again.
                if (!line.trimmed().toLower().startsWith("proxy-"))
                    head += line.trimmed() + "\r\n";
            }
            head += "\r\n" + rest;
            connect(upstream, &QTcpSocket::connected, client, [client, upstream, head] {
                upstream->write(head);
                pipe(client, upstream);
            });
            upstream->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(target.port(80)));
        }
        // A server that cannot be reached: the client's connection closes.
        connect(upstream, &QTcpSocket::errorOccurred, client, [client](QAbstractSocket::SocketError error) {
            // A server closing its side is a normal end, which pipe() handles after passing on the
            // remaining data.
            if (error != QAbstractSocket::RemoteHostClosedError)
                client->disconnectFromHost();
        });
    });
}
