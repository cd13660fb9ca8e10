// SPDX-License-Identifier: MIT
#include "update/proxyenvironment.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QUrl>

namespace {

// The first of `names` that is set to something: curl reads a variable set
// to nothing as unset.
std::optional<QString> firstSet(const QProcessEnvironment &environment, std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        const QString value = environment.value(QLatin1String(name));
        if (!value.isEmpty())
            return value;
    }
    return std::nullopt;
}

QString bareHost(QString host)
{
    host = host.trimmed().toLower();
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    while (host.endsWith(QLatin1Char('.')))
        host.chop(1);
    return host;
}

// A proxy without a host: Qt fails the request at once ("host not
// found"). An empty list or Qt's default proxy would go direct instead.
QNetworkProxy unusableProxy()
{
    return QNetworkProxy(QNetworkProxy::HttpProxy, QString(), 0);
}

} // namespace

QList<QNetworkProxy> ProxyEnvironment::queryProxy(const QNetworkProxyQuery &query)
{
    if (query.queryType() == QNetworkProxyQuery::UrlRequest) {
        if (const auto proxy = fromAllProxy(query.url(), QProcessEnvironment::systemEnvironment()))
            return {*proxy};
    }
    return systemProxyForQuery(query);
}

std::optional<QNetworkProxy> ProxyEnvironment::fromAllProxy(const QUrl &address, const QProcessEnvironment &environment)
{
    // curl reads only the small http_proxy: HTTP_PROXY could be set by a
    // web server's client through its Proxy header (CGI's "httpoxy").
    const QString scheme = address.scheme().toLower();
    std::optional<QString> own;
    if (scheme == QLatin1String("http"))
        own = firstSet(environment, {"http_proxy"});
    else if (scheme == QLatin1String("https"))
        own = firstSet(environment, {"https_proxy", "HTTPS_PROXY"});
    else
        return std::nullopt;
    if (own)
        return std::nullopt;
    const QString all = firstSet(environment, {"all_proxy", "ALL_PROXY"}).value_or(QString()).trimmed();
    if (all.isEmpty())
        return std::nullopt;
    if (bypasses(firstSet(environment, {"no_proxy", "NO_PROXY"}).value_or(QString()), address.host()))
        return QNetworkProxy(QNetworkProxy::NoProxy);

    // No scheme means an HTTP proxy, and no port 1080, as for curl.
    const QUrl proxyAddress(all.contains(QLatin1String("://")) ? all : QStringLiteral("http://") + all);
    const QString kind = proxyAddress.scheme().toLower();
    QNetworkProxy proxy(QNetworkProxy::DefaultProxy);
    if (kind == QLatin1String("http")) {
        proxy.setType(QNetworkProxy::HttpProxy);
    } else if (kind == QLatin1String("socks5h")) {
        proxy.setType(QNetworkProxy::Socks5Proxy);
    } else if (kind == QLatin1String("socks5")) {
        // Names are looked up here, not by the proxy.
        proxy.setType(QNetworkProxy::Socks5Proxy);
        proxy.setCapabilities(proxy.capabilities() & ~QNetworkProxy::HostNameLookupCapability);
    }
    if (proxy.type() == QNetworkProxy::DefaultProxy || !proxyAddress.isValid() || proxyAddress.host().isEmpty())
        return unusableProxy();
    proxy.setHostName(proxyAddress.host());
    proxy.setPort(static_cast<quint16>(proxyAddress.port(1080)));
    proxy.setUser(proxyAddress.userName(QUrl::FullyDecoded));
    proxy.setPassword(proxyAddress.password(QUrl::FullyDecoded));
    return proxy;
}

bool ProxyEnvironment::bypasses(const QString &hosts, const QString &host)
{
    if (hosts.trimmed() == QLatin1String("*"))
        return true;
    const QString name = bareHost(host);
    if (name.isEmpty())
        return false;
    const QHostAddress address(name);
    const bool isAddress = !address.isNull();
    for (const QString &entry : hosts.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts)) {
        QString pattern = bareHost(entry);
        if (isAddress) {
            if (pattern.contains(QLatin1Char('/'))) {
                const auto subnet = QHostAddress::parseSubnet(pattern);
                if (!subnet.first.isNull() && address.isInSubnet(subnet))
                    return true;
            } else if (const QHostAddress other(pattern); !other.isNull() && other.isEqual(address)) {
                return true;
            }
            continue;
        }
        while (pattern.startsWith(QLatin1Char('.')))
            pattern.remove(0, 1);
        if (!pattern.isEmpty() && (name == pattern || name.endsWith(QLatin1Char('.') + pattern)))
            return true;
    }
    return false;
}
