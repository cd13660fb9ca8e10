// SPDX-License-Identifier: MIT
#include "nginxserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// Runs nginx through a Python script, learns the port of each server from the script's output, and
// builds URLs and reads the request log with those ports. The two processes share the temporary
// directory: serve() writes below its www folder and requests() reads requests.log from it. The
// port map is filled only here, so url() and requests() give useful results only after a start
// that left error() empty.
NginxServer::NginxServer()
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(CALVANE_NGINX_SERVER_SCRIPT), m_prefix.path()});
    // It says its ports once nginx answers on all of them.
    QByteArray line;
    // The two minutes count for each wait, not for the whole start; a wait that fails ends the
    // loop with what has been read.
    while (!line.endsWith('\n') && m_process.waitForReadyRead(120'000))
        line += m_process.readLine();
    if (!line.startsWith("ports ")) {
        m_error = QStringLiteral("nginx did not start: %1").arg(QString::fromUtf8(line + m_process.readAll()));
        return;
    }
    // "ports http=8080 https=8443" loses its first six characters and gives http 8080 and https
    // 8443.
    for (const QString &pair : QString::fromUtf8(line.trimmed().mid(6)).split(QLatin1Char(' ')))
        m_ports.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1).toInt());
}

NginxServer::~NginxServer()
{
    // The script stops nginx when its input ends.
    m_process.closeWriteChannel();
    // The wait lets the script finish while its directory still exists: m_prefix is declared
    // before m_process and so is destroyed after it.
    if (!m_process.waitForFinished(60'000))
        m_process.kill();
}

QUrl NginxServer::url(const QString &port, const QString &path) const
{
    // A name missing from the map gives port 0.
    const QString scheme = port == QLatin1String("http") ? QStringLiteral("http") : QStringLiteral("https");
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme).arg(m_ports.value(port)).arg(path));
}

bool NginxServer::serve(const QString &path, const QByteArray &content) const
{
    // `path` has to start with a slash, as it is joined to "www" directly.
    const QString file = m_prefix.filePath(QStringLiteral("www") + path);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(content) == content.size();
}

QStringList NginxServer::requests() const
{
    QHash<QString, QString> names;
    for (auto it = m_ports.cbegin(); it != m_ports.cend(); ++it)
        names.insert(QString::number(it.value()), it.key());
    QFile log(m_prefix.filePath(QStringLiteral("requests.log")));
    QStringList requests;
    if (!log.open(QIODevice::ReadOnly))
        return requests;
    // nginx writes "PORT METHOD PATH STATUS" a line.
    for (const QByteArray &line : log.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // "8080 GET /a 200" becomes "http /a 200"; the empty piece after the last newline has one
        // field and is skipped.
        if (fields.size() == 4)
            requests << QStringLiteral("%1 %2 %3")
                            .arg(names.value(QString::fromUtf8(fields[0])), QString::fromUtf8(fields[2]),
                                 QString::fromUtf8(fields[3]));
    }
    return requests;
}
