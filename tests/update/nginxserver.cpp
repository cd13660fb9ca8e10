// SPDX-License-Identifier: MIT
#include "nginxserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// Starts a script that runs nginx, learns from its first line of output which port each named
// server got, and turns those names into URLs. The script is given the folder m_prefix, where
// serve() puts files and logLines() reads the logs, so both pass through the disk. m_ports maps
// names to numbers for url(), and logLines() turns it round to name the ports in the logs. The
// constructor blocks until the line has come or the wait fails; error() is then to be asked before
// anything else.
NginxServer::NginxServer()
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(CALVANE_NGINX_SERVER_SCRIPT), m_prefix.path()});
    // It says its ports once nginx answers on all of them.
    QByteArray line;
    // The line may come in parts, which are joined up to its newline. The two minutes bound each
    // wait, not the sum.
    while (!line.endsWith('\n') && m_process.waitForReadyRead(120'000))
        line += m_process.readLine();
    if (!line.startsWith("ports ")) {
        m_error = QStringLiteral("nginx did not start: %1").arg(QString::fromUtf8(line + m_process.readAll()));
        return;
    }
    // From "ports http=8080 https=8443", mid(6) leaves the two pairs, and the first stores 8080
    // under "http".
    for (const QString &pair : QString::fromUtf8(line.trimmed().mid(6)).split(QLatin1Char(' ')))
        m_ports.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1).toInt());
}

NginxServer::~NginxServer()
{
    // The script stops nginx when its input ends.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(60'000))
        m_process.kill();
}

QUrl NginxServer::url(const QString &port, const QString &path) const
{
    const QString scheme = port == QLatin1String("http") ? QStringLiteral("http") : QStringLiteral("https");
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme).arg(m_ports.value(port)).arg(path));
}

bool NginxServer::serve(const QString &path, const QByteArray &content) const
{
    const QString file = filePath(path);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(content) == content.size();
}

// A log's lines, each "PORT REST...", with the port's name for its number.
QStringList NginxServer::logLines(const QString &log) const
{
    QHash<QString, QString> names;
    for (auto it = m_ports.cbegin(); it != m_ports.cend(); ++it)
        names.insert(QString::number(it.value()), it.key());
    QFile file(m_prefix.filePath(log));
    QStringList lines;
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const qsizetype blank = line.indexOf(' ');
        // The rest keeps its leading blank: "8080 GET /a 200" becomes "http GET /a 200". The empty
        // piece after the last newline has no blank and is dropped.
        if (blank > 0)
            lines << names.value(QString::fromUtf8(line.left(blank))) + QString::fromUtf8(line.mid(blank));
    }
    return lines;
}

QStringList NginxServer::requests() const
{
    // nginx writes "PORT METHOD PATH STATUS" a line.
    QStringList requests;
    for (const QString &line : logLines(QStringLiteral("requests.log"))) {
        const QStringList fields = line.split(QLatin1Char(' '));
        if (fields.size() == 4)
            requests << QStringLiteral("%1 %2 %3").arg(fields[0], fields[2], fields[3]);
    }
    return requests;
}

QStringList NginxServer::protocols() const
{
    // nginx writes "PORT PATH PROTOCOL" a line.
    return logLines(QStringLiteral("protocols.log"));
}
